#!/usr/bin/env bash
# with_desktop.sh COMMAND...: runs the command on an X server and openbox of its own, so
# dialogs stack, take the focus and get their frames as on a desktop; tests started at the
# same time never share a display. Exits with the command's status.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/gui_lib.sh"
gui_start_desktop
status=0
"$@" || status=$?
if [ "$status" -ne 0 ]; then
  # What the desktop looked like when the command failed, for finding why.
  kill -0 "$GUI_WM_PID" 2>/dev/null || echo "openbox is no longer running" >&2
  tail -n 20 "$GUI_SCRATCH/openbox/log" >&2 2>/dev/null || true
  echo "windows shown:" >&2
  gui_windows_shown >&2
fi
exit "$status"
