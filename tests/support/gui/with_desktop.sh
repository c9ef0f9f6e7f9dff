#!/usr/bin/env bash
# with_desktop.sh COMMAND...: runs the command on an X server and openbox of its own, so
# dialogs stack, take the focus and get their frames as on a desktop; tests started at the
# same time never share a display. Exits with the command's status.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/gui_lib.sh"
gui_start_desktop
status=0
"$@" || status=$?
[ "$status" -eq 0 ] || gui_describe_desktop >&2
exit "$status"
