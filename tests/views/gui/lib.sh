# Helpers of the views' GUI tests: start the demo, find its windows, drive them with
# xdotool's real input events, save screenshots, check what the demo answered.
# Needs: DEMO (views_demo), SHOTS (screenshot folder), an X display.
set -euo pipefail

WORK="$(mktemp -d "${TMPDIR:-/tmp}/views-gui.XXXXXX")"
trap 'kill "${DEMO_PID:-0}" 2>/dev/null || true; rm -rf "$WORK"' EXIT
mkdir -p "$SHOTS"
# A home and a profile of the test's own.
export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/config"
mkdir -p "$HOME" "$XDG_CONFIG_HOME"

fail() { echo "FAIL: $*" >&2; [ -f "$WORK/answer" ] && sed 's/^/  demo said: /' "$WORK/answer" >&2; exit 1; }

# start <demo arguments...>: runs the demo in the background.
start() {
    : > "$WORK/answer"
    "$DEMO" "$@" > "$WORK/answer" 2> "$WORK/stderr" &
    DEMO_PID=$!
}

# start_in <folder> <demo arguments...>: the same, with that working folder.
start_in() {
    local folder="$1"; shift
    : > "$WORK/answer"
    (cd "$folder" && exec "$DEMO" "$@") > "$WORK/answer" 2> "$WORK/stderr" &
    DEMO_PID=$!
}

# The middle of the second row of the open and save dialogs' list, in window coordinates.
ROW2_Y=78

# poll <seconds> <command...>: until the command succeeds.
poll() {
    local limit=$(( $1 * 10 )); shift
    for _ in $(seq "$limit"); do "$@" && return 0; sleep 0.1; done
    return 1
}

visible_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1; }
visible_class() { xdotool search --onlyvisible --classname "^$1\$" 2>/dev/null | head -1; }

# window_named <title> / window_class <class name>: the visible window's id (waits 60 s).
window_named() {
    local id="" want="$1"
    poll 60 eval 'id=$(visible_named "$want"); [ -n "$id" ]' || fail "no window titled '$1'"
    sleep 0.3  # its first drawing
    echo "$id"
}
window_class() {
    local id="" want="$1"
    poll 60 eval 'id=$(visible_class "$want"); [ -n "$id" ]' || fail "no window of class '$1'"
    sleep 0.3
    echo "$id"
}
gone_named() { [ -z "$(visible_named "$1")" ]; }

# The keyboard's focus on a window (no window manager runs; xdotool sets it itself).
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
focus() {
    local target="$1"
    poll 30 eval 'xdotool windowfocus "$target" 2>/dev/null; has_focus "$target"' ||
        fail "window $1 never got the focus"
}
key() { xdotool key --clearmodifiers "$@"; }
# double_click <window> <x> <y>: two clicks of the left button at a point of the window.
double_click() { xdotool mousemove --window "$1" "$2" "$3" click --repeat 2 --delay 80 1; }
type_text() { xdotool type --delay 20 -- "$1"; }

shot() { import -window "$1" "$SHOTS/views_$2.png"; }

running() { kill -0 "$DEMO_PID" 2>/dev/null; }

# answer_is <line>: the demo ends (30 s at most) and said exactly that.
answer_is() {
    poll 30 eval '! running' || fail "the demo did not finish (expected '$1')"
    wait "$DEMO_PID" || fail "the demo failed: $(cat "$WORK/stderr")"
    local got; got="$(cat "$WORK/answer")"
    [ "$got" = "$1" ] || fail "expected '$1', got '$got'"
}
