#!/usr/bin/env bash
# window_manager_answers.sh [SECONDS]: waits until the window manager on $DISPLAY handles
# requests. openbox names itself on the root window before its event loop runs, and a window
# mapped in between can stay unmanaged until some later event wakes it; a desktop count it
# was asked for, and set, shows that the loop runs. The request is sent again on every look,
# each one a new event. The count is put back before the end. Exits 1 after SECONDS (90).
set -uo pipefail
deadline=$(( ${EPOCHSECONDS} + ${1:-90} ))
count() { xprop -root _NET_NUMBER_OF_DESKTOPS 2>/dev/null | awk '{print $NF}'; }
desktops=""
until [[ "$desktops" =~ ^[0-9]+$ ]]; do
  (( EPOCHSECONDS < deadline )) || { echo "no desktop count on the root window" >&2; exit 1; }
  sleep 0.05
  desktops="$(count)"
done
for wanted in $((desktops + 1)) "$desktops"; do
  until [ "$(count)" = "$wanted" ]; do
    (( EPOCHSECONDS < deadline )) || { echo "the window manager did not set $wanted desktops" >&2; exit 1; }
    xdotool set_num_desktops "$wanted" 2>/dev/null
    sleep 0.05
  done
done
