#!/bin/sh
# Runs a command on the current X display with openbox managing its windows, so dialogs
# stack, take the focus and get their frames as on a desktop. Used inside xvfb-run.
set -eu
: "${DISPLAY:?no X display}"
config="$(mktemp -d "${TMPDIR:-/tmp}/openbox.XXXXXX")"
XDG_CONFIG_HOME="$config" XDG_CACHE_HOME="$config" openbox --sm-disable >"$config/log" 2>&1 &
wm=$!
trap 'kill "$wm" 2>/dev/null; wait "$wm" 2>/dev/null; rm -rf "$config"' EXIT
# Ready once it has announced itself on the root window.
tries=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    tries=$((tries + 1))
    if [ "$tries" -gt 200 ] || ! kill -0 "$wm" 2>/dev/null; then
        echo "openbox did not start:" >&2; cat "$config/log" >&2; exit 1
    fi
    sleep 0.05
done
status=0
"$@" || status=$?
exit "$status"
