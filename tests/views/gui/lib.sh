# Helpers of the views' GUI tests: start the demo, find its windows, drive them with
# xdotool's real input events, save screenshots, check what the demo answered.
# Needs: DEMO (views_demo), SHOTS (screenshot folder), CASE.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../support/gui/gui_lib.sh"
GUI_SHOTS="$SHOTS" GUI_CASE="$CASE"

WORK="$GUI_SCRATCH"
mkdir -p "$SHOTS"
# A home and a profile of the test's own.
export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/config"
mkdir -p "$HOME" "$XDG_CONFIG_HOME"

gui_on_failure() {
    [ -f "$WORK/answer" ] && sed 's/^/  demo said: /' "$WORK/answer"
    [ -f "$WORK/stderr" ] && sed 's/^/  demo stderr: /' "$WORK/stderr"
    return 0
}
fail() { gui_fail "$@"; }

gui_start_desktop

# start <demo arguments...>: runs the demo in the background.
start() {
    : > "$WORK/answer"
    "$DEMO" "$@" > "$WORK/answer" 2> "$WORK/stderr" &
    DEMO_PID=$!
    gui_track "$DEMO_PID"
}

# start_in <folder> <demo arguments...>: the same, with that working folder.
start_in() {
    local folder="$1"; shift
    : > "$WORK/answer"
    (cd "$folder" && exec "$DEMO" "$@") > "$WORK/answer" 2> "$WORK/stderr" &
    DEMO_PID=$!
    gui_track "$DEMO_PID"
}

# The middle of the second row of the open and save dialogs' list, in window coordinates.
ROW2_Y=78

# window_named <title> / window_class <class name>: the visible window's id.
window_named() { gui_window "$(gui_exact "$1")"; }
window_class() { gui_window --class "$(gui_exact "$1")"; }
gone_named() { gui_window_gone "$(gui_exact "$1")"; }

# Keys and text go to the window that was last made the active one with focus.
focus() { gui_activate "$1"; FOCUSED="$1"; }
key() { gui_keys "$FOCUSED" "$@"; }
type_text() { gui_type "$FOCUSED" "$1"; }
# double_click <window> <x> <y>: two clicks of the left button at a point of the window.
double_click() { gui_click "$1" "$2" "$3" "" 2; }

shot() { gui_screenshot "$1" "$SHOTS/views_$2.png" "${3:-}"; }

running() { kill -0 "$DEMO_PID" 2>/dev/null; }

# demo_ended: waits until the demo has ended.
demo_ended() { gui_wait_ended "$DEMO_PID"; }

# answer_is <line>: the demo ends and said exactly that.
answer_is() {
    demo_ended
    wait "$DEMO_PID" || fail "the demo failed: $(cat "$WORK/stderr")"
    local got; got="$(cat "$WORK/answer")"
    [ "$got" = "$1" ] || fail "expected '$1', got '$got'"
}
