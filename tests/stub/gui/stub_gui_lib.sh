# Helpers for driving the self-decryptor as a person would, on the shared GUI helpers: an
# X server and openbox of the scenario's own, real key presses to the active window and
# real clicks (xdotool), watching its windows appear and go, and what it leaves on disk.
# Sourced by stub_scenario.sh after SCENARIO and SHOTS are set. Nothing waits a fixed time.
source "$(dirname "${BASH_SOURCE[0]}")/../../support/gui/gui_lib.sh"
GUI_SHOTS="$SHOTS" GUI_CASE="$SCENARIO"
PID=""

gui_on_failure() {
  [ -n "${LOG:-}" ] && [ -f "$LOG" ] && { echo "--- program's messages:"; cat "$LOG"; }
  return 0
}
fail() { gui_fail "$@"; }

# Fails at once when the program has ended while the scenario waits for it to do something.
program_alive() {
  [ -z "${PID:-}" ] || kill -0 "$PID" 2>/dev/null || fail "program ended while $1"
}

# Waits for a visible window whose title is exactly $1; prints its id.
wait_window() {
  local title=$1 id=""
  seen() {
    id=$(gui_find "$(gui_exact "$title")")
    [ -n "$id" ] || { program_alive "waiting for window '$title'"; return 1; }
  }
  gui_wait_for "no window '$title'" seen
  echo "$id"
}

# Waits until no visible window is titled $1.
wait_window_gone() { gui_window_gone "$(gui_exact "$1")"; }

# Waits until the program's message log holds a line with text $1 (fixed string); the
# message box is then on screen (the line is written just before the box is shown).
wait_message() { gui_wait_for "no message '$1'" grep -qF -- "$1" "$LOG"; }

message_count() { grep -c '^message: ' "$LOG" 2>/dev/null || true; }
commands_ended() { grep -c '^event: command ended$' "$LOG" 2>/dev/null || true; }

# Waits until the program reports $1 extraction commands ended in all: the window's controls
# are then enabled again and the focus is back.
wait_commands_ended() {
  local want=$1
  ended() { [ "$(commands_ended)" -ge "$want" ] || { program_alive "an extraction ran"; return 1; }; }
  gui_wait_for "extraction command $want did not end" ended
}

# Screenshot of the whole screen into $SHOTS/stub_$1.png, once it is drawn.
shot() { gui_screenshot root "$SHOTS/stub_$1.png"; }

# Waits until the program has ended and checks its exit status ($1).
expect_status() {
  local status=0
  gui_wait_ended "$PID"
  wait "$PID" || status=$?
  PID=""
  [ "$status" = "$1" ] || fail "exit status $status, expected $1"
}

# Waits until file $1 exists with the bytes of file $2.
wait_same_file() { gui_wait_for "$1 never matched $2" cmp -s "$1" "$2"; }

# Nothing of the program left in its temporary folder (the watcher of a killed program may
# still be at work: waits for it).
expect_clean_tmp() {
  tmp_empty() { [ -z "$(find "$TMPDIR_FOR_STUB" -mindepth 1 2>/dev/null | head -1)" ]; }
  gui_until "$GUI_WAIT" tmp_empty ||
    fail "left in TMPDIR: $(find "$TMPDIR_FOR_STUB" -mindepth 1 2>/dev/null | head -20)"
}
