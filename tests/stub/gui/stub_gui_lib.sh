# Helpers for driving the self-decryptor as a person would: under an X server with a window
# manager (openbox), by real key presses to the focused window and real clicks (xdotool),
# watching its windows appear and go, and what it leaves on disk. Sourced by
# stub_scenario.sh. Every wait polls for its condition with a generous time limit; nothing
# waits a fixed time.

WAIT_LIMIT=${WAIT_LIMIT:-90}   # seconds for any one thing to happen
WM_PID=""

# Ends what this script started: the program (when still running) and the window manager.
stop_started() {
  [ -n "${PID:-}" ] && kill -KILL "$PID" 2>/dev/null || true
  [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null || true
  return 0
}
trap stop_started EXIT

# Starts openbox and waits until it manages the screen (it names itself on the root window).
start_window_manager() {
  openbox --sm-disable >/dev/null 2>&1 &
  WM_PID=$!
  local deadline=$((SECONDS + WAIT_LIMIT))
  while [ $SECONDS -lt $deadline ]; do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    kill -0 "$WM_PID" 2>/dev/null || fail "openbox did not start"
    sleep 0.1
  done
  fail "openbox did not take the screen within ${WAIT_LIMIT}s"
}

fail() {
  echo "FAIL: $*" >&2
  [ -n "${LOG:-}" ] && [ -f "$LOG" ] && { echo "--- program's messages:" >&2; cat "$LOG" >&2; }
  shot "failure_${SCENARIO:-unknown}" || true
  exit 1
}

# Waits for a visible window whose title is exactly $1; prints its id.
wait_window() {
  local title=$1 id="" deadline=$((SECONDS + WAIT_LIMIT))
  while [ $SECONDS -lt $deadline ]; do
    id=$(xdotool search --onlyvisible --name "^$(printf '%s' "$title" | sed 's/[][\.*^$()+?{}|]/\\&/g')\$" 2>/dev/null | head -1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    [ -n "${PID:-}" ] && ! kill -0 "$PID" 2>/dev/null && fail "program ended while waiting for window '$title'"
    sleep 0.1
  done
  fail "no window '$title' within ${WAIT_LIMIT}s"
}

# Waits until no visible window is titled $1.
wait_window_gone() {
  local title=$1 deadline=$((SECONDS + WAIT_LIMIT))
  while [ $SECONDS -lt $deadline ]; do
    xdotool search --onlyvisible --name "^$title\$" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  fail "window '$title' still there after ${WAIT_LIMIT}s"
}

# Waits until the program's message log holds a line with text $1 (fixed string); the
# message box is then on screen (the line is written just before the box is shown).
wait_message() {
  local text=$1 deadline=$((SECONDS + WAIT_LIMIT))
  while [ $SECONDS -lt $deadline ]; do
    grep -qF -- "$text" "$LOG" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "no message '$text' within ${WAIT_LIMIT}s"
}

message_count() { grep -c '^message: ' "$LOG" 2>/dev/null || true; }
commands_ended() { grep -c '^event: command ended$' "$LOG" 2>/dev/null || true; }

# Waits until the program reports $1 extraction commands ended in all: the window's controls
# are then enabled again and the focus is back.
wait_commands_ended() {
  local want=$1 deadline=$((SECONDS + WAIT_LIMIT))
  while [ $SECONDS -lt $deadline ]; do
    [ "$(commands_ended)" -ge "$want" ] && return 0
    [ -n "${PID:-}" ] && ! kill -0 "$PID" 2>/dev/null && fail "program ended during an extraction"
    sleep 0.1
  done
  fail "extraction command $want did not end within ${WAIT_LIMIT}s"
}

# Makes window $1 the active one and waits until the window manager reports it so: keys go
# to the focused window, never to a window id.
focus_window() {
  local id=$1 deadline=$((SECONDS + WAIT_LIMIT))
  while [ $SECONDS -lt $deadline ]; do
    [ "$(xdotool getactivewindow 2>/dev/null || true)" = "$id" ] && return 0
    xdotool windowactivate "$id" 2>/dev/null || true
    [ -n "${PID:-}" ] && ! kill -0 "$PID" 2>/dev/null && fail "program ended while focusing window $id"
    sleep 0.1
  done
  fail "window $id never became the active window"
}

# Focuses window $1 and presses the keys given.
keys_to() {
  local id=$1; shift
  focus_window "$id"
  xdotool key --clearmodifiers --delay 40 "$@"
}

# Types text $2 into window $1.
type_to() {
  focus_window "$1"
  xdotool type --clearmodifiers --delay 20 -- "$2"
}

# Clicks at ($2,$3) inside window $1, holding modifier $4 when given.
click_in() {
  local id=$1 x=$2 y=$3 modifier=${4:-}
  focus_window "$id"
  xdotool mousemove --window "$id" --sync "$x" "$y"
  [ -n "$modifier" ] && xdotool keydown "$modifier"
  xdotool click 1
  [ -n "$modifier" ] && xdotool keyup "$modifier"
  return 0
}

# Screenshot of the whole screen into $SHOTS/stub_$1.png.
shot() {
  mkdir -p "$SHOTS"
  import -window root "$SHOTS/stub_$1.png"
}

# Waits until the program has ended and checks its exit status ($1).
expect_status() {
  local deadline=$((SECONDS + WAIT_LIMIT)) status=0
  while kill -0 "$PID" 2>/dev/null; do
    [ $SECONDS -ge $deadline ] && fail "program still running after ${WAIT_LIMIT}s"
    sleep 0.1
  done
  wait "$PID" || status=$?
  PID=""
  [ "$status" = "$1" ] || fail "exit status $status, expected $1"
}

# Waits until file $1 exists with the bytes of file $2.
wait_same_file() {
  local got=$1 want=$2 deadline=$((SECONDS + WAIT_LIMIT))
  while [ $SECONDS -lt $deadline ]; do
    [ -f "$got" ] && cmp -s "$got" "$want" && return 0
    sleep 0.1
  done
  fail "$got never matched $want"
}

# Nothing of the program left in its temporary folder (the watcher of a killed program may
# still be at work: waits for it).
expect_clean_tmp() {
  local left deadline=$((SECONDS + WAIT_LIMIT))
  while :; do
    left=$(find "$TMPDIR_FOR_STUB" -mindepth 1 2>/dev/null | head -20)
    [ -z "$left" ] && return 0
    [ $SECONDS -ge $deadline ] && fail "left in TMPDIR: $left"
    sleep 0.1
  done
}
