# Helpers the GUI test scripts share (bash, sourced): an X server and a window manager of
# the test's own, waits for windows, focus, files and other conditions with a deadline,
# real key and pointer events, screenshots of windows, and cleanup on every way out.
#
# Every wait polls its condition against a clock deadline; nothing waits a fixed time.
# A script sets GUI_SHOTS (screenshot folder) and may define gui_on_failure (its own
# diagnostics), then calls gui_start_desktop.

GUI_WAIT=${GUI_WAIT:-90}     # seconds any one condition may take
GUI_POLL=0.1                  # seconds between two looks at a condition
GUI_SCRATCH="$(mktemp -d "${TMPDIR:-/tmp}/gui_test.XXXXXX")"
GUI_PIDS=()                   # programs to end when the script ends
GUI_XVFB_PID="" GUI_WM_PID=""
GUI_MAIN_PID=$BASHPID         # a failure inside $(...) leaves the cleanup to this shell

# Ends what the script started, the X server last, and removes the scratch folder.
gui_cleanup() {
  local status=$? pid
  [ "$BASHPID" = "$GUI_MAIN_PID" ] || return "$status"
  for pid in "${GUI_PIDS[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
  for pid in "${GUI_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  for pid in $GUI_WM_PID $GUI_XVFB_PID; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$GUI_SCRATCH"
  return "$status"
}
trap gui_cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# gui_track PID: a program that is ended (if still running) when the script ends.
gui_track() { GUI_PIDS+=("$1"); }

# The visible windows and their titles, for failure reports.
gui_windows_shown() {
  local w
  xdotool search --onlyvisible --name . 2>/dev/null | while read -r w; do
    echo "  $w '$(xdotool getwindowname "$w" 2>/dev/null)'"
  done
}

# What the desktop looks like now, for finding why something failed: whether the window
# manager still runs, the end of its log, and the windows shown.
gui_describe_desktop() {
  if [ -n "$GUI_WM_PID" ]; then
    kill -0 "$GUI_WM_PID" 2>/dev/null || echo "openbox is no longer running"
    echo "openbox: state $(awk '{print $3}' "/proc/$GUI_WM_PID/stat" 2>/dev/null), waiting in $(cat "/proc/$GUI_WM_PID/wchan" 2>/dev/null)"
    tail -n 20 "$GUI_SCRATCH/openbox/log" 2>/dev/null || true
  fi
  echo "windows shown:"
  gui_windows_shown
}

# gui_fail MESSAGE: reports the failure with the desktop as it is and the script's own
# diagnostics (gui_on_failure, when defined), then ends the script.
gui_fail() {
  trap - ERR
  echo "FAIL: $*" >&2
  if [ -n "${DISPLAY:-}" ]; then
    gui_describe_desktop >&2
    [ -n "${GUI_SHOTS:-}" ] && mkdir -p "$GUI_SHOTS" &&
      import -window root "$GUI_SHOTS/failure_$(basename "$0" .sh)_${GUI_CASE:-}.png" 2>/dev/null
  fi
  declare -F gui_on_failure >/dev/null && gui_on_failure >&2
  exit 1
}

gui_now() { echo "${EPOCHREALTIME/./}"; }   # microseconds

# gui_until SECONDS COMMAND...: true once the command succeeds, false when the seconds
# have passed first (the command is tried once more at the deadline).
gui_until() {
  local deadline=$(( $(gui_now) + ${1%.*} * 1000000 )); shift
  while [ "$(gui_now)" -lt "$deadline" ]; do
    "$@" && return 0
    sleep "$GUI_POLL"
  done
  "$@"
}

# gui_wait_for WHAT COMMAND...: waits up to GUI_WAIT seconds for the command to succeed;
# fails the test with "WHAT" otherwise.
gui_wait_for() {
  local what="$1"; shift
  gui_until "$GUI_WAIT" "$@" || gui_fail "$what (waited ${GUI_WAIT}s)"
}

# gui_exact TEXT: an extended regular expression matching exactly TEXT.
gui_exact() { printf '^%s$' "$(printf '%s' "$1" | sed 's/[][\.*^$()+?{}|/]/\\&/g')"; }

# gui_start_display: an Xvfb of this script's own on a free display (the server picks the
# number itself, so tests started together never meet), -noreset so that no program's
# connection is dropped when another one leaves, a cookie so that only this user connects.
gui_start_display() {
  local auth="$GUI_SCRATCH/Xauthority" number="$GUI_SCRATCH/display" cookie
  cookie="$(mcookie)"
  : >"$auth"
  xauth -f "$auth" add :0 . "$cookie" 2>/dev/null
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -noreset -nolisten tcp -auth "$auth" \
    3>"$number" >"$GUI_SCRATCH/xvfb.log" 2>&1 &
  GUI_XVFB_PID=$!
  server_ready() {
    grep -q '^[0-9][0-9]*$' "$number" 2>/dev/null && return 0
    kill -0 "$GUI_XVFB_PID" 2>/dev/null || gui_fail "Xvfb did not start: $(cat "$GUI_SCRATCH/xvfb.log")"
    return 1
  }
  gui_wait_for "Xvfb gave no display number" server_ready
  export DISPLAY=":$(cat "$number")" XAUTHORITY="$auth"
  xauth -f "$auth" add "$DISPLAY" . "$cookie" 2>/dev/null
  gui_wait_for "display $DISPLAY does not answer" xdpyinfo -display "$DISPLAY" >/dev/null 2>&1
}

# gui_start_window_manager: openbox with a configuration folder of its own, waited for
# until it manages the screen (it names itself on the root window).
gui_start_window_manager() {
  local config="$GUI_SCRATCH/openbox"
  mkdir -p "$config"
  XDG_CONFIG_HOME="$config" XDG_CACHE_HOME="$config" openbox --sm-disable >"$config/log" 2>&1 &
  GUI_WM_PID=$!
  wm_ready() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    kill -0 "$GUI_WM_PID" 2>/dev/null || gui_fail "openbox did not start: $(cat "$config/log")"
    return 1
  }
  gui_wait_for "openbox did not take the screen" wm_ready
  bash "$(dirname "${BASH_SOURCE[0]}")/window_manager_answers.sh" "$GUI_WAIT" ||
    gui_fail "openbox took the screen but handles no request"
}

gui_start_desktop() {
  gui_start_display
  gui_start_window_manager
}

# gui_find [--class] PATTERN: the first visible window whose title (or class name) matches
# the extended regular expression; empty when there is none.
gui_find() {
  local by=--name
  [ "$1" = --class ] && { by=--classname; shift; }
  xdotool search --onlyvisible "$by" "$1" 2>/dev/null | head -1 || true
}

# gui_window [--class] PATTERN: waits for a visible window so named; prints its id.
gui_window() {
  local id="" found_args=("$@")
  seen() { id="$(gui_find "${found_args[@]}")"; [ -n "$id" ]; }
  gui_wait_for "no window ${found_args[*]}" seen
  echo "$id"
}

# gui_window_gone [--class] PATTERN: waits until no visible window is so named.
gui_window_gone() {
  local gone_args=("$@")
  none() { [ -z "$(gui_find "${gone_args[@]}")" ]; }
  gui_wait_for "window ${gone_args[*]} did not close" none
}

# gui_activate ID: asks for the window to be the active one and waits until the window
# manager reports that it is: keys then go to it.
gui_activate() {
  local target="$1"
  active() {
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$target" ] && return 0
    xdotool windowactivate "$target" 2>/dev/null
    return 1
  }
  gui_wait_for "window $target never became the active window" active
}

# gui_keys ID KEY...: real key presses to the window once it is the active one.
gui_keys() {
  local id="$1"; shift
  gui_activate "$id"
  xdotool key --clearmodifiers --delay 40 "$@"
}

# gui_type ID TEXT: types the text into the active window.
gui_type() {
  gui_activate "$1"
  xdotool type --clearmodifiers --delay 20 -- "$2"
}

# gui_click ID X Y [MODIFIER [REPEAT]]: a left click at a point inside the window, holding
# the modifier key when one is given; REPEAT clicks make a double click.
gui_click() {
  local id="$1" x="$2" y="$3" modifier="${4:-}" repeat="${5:-1}"
  gui_activate "$id"
  # One xdotool run, so the move, the modifier and the clicks reach the server in order.
  if [ -n "$modifier" ]; then
    xdotool mousemove --window "$id" --sync "$x" "$y" keydown "$modifier" \
      click --repeat "$repeat" --delay 80 1 keyup "$modifier"
  else
    xdotool mousemove --window "$id" --sync "$x" "$y" click --repeat "$repeat" --delay 80 1
  fi
}

# gui_wait_file PATH: waits until the file exists and is not empty.
gui_wait_file() { gui_wait_for "no file $1" test -s "$1"; }

# gui_wait_ended PID: waits until the process has ended (its status is for the caller).
gui_wait_ended() {
  local pid="$1"
  ended() { ! kill -0 "$pid" 2>/dev/null; }
  gui_wait_for "process $pid did not end" ended
}

# gui_drawn ID FILE [--moving]: waits until the window (or "root") shows a finished drawing,
# two captures in a row alike with more than one colour in them, and leaves it in FILE.
# With --moving (a window that animates) the first capture with more than one colour.
gui_drawn() {
  local id="$1" file="$2" moving="${3:-}" last="$GUI_SCRATCH/drawn_last.png" now="$GUI_SCRATCH/drawn_now.png"
  rm -f "$last"
  settled() {
    import -window "$id" "$now" 2>/dev/null || return 1
    [ "$(convert "$now" -format '%k' info: 2>/dev/null || echo 0)" -gt 1 ] || return 1
    if [ "$moving" != --moving ]; then
      local same=0
      [ -s "$last" ] && [ "$(compare -metric AE "$last" "$now" null: 2>&1 || true)" = 0 ] && same=1
      mv "$now" "$last"
      [ "$same" = 1 ] || return 1
      mv "$last" "$now"
    fi
    mv "$now" "$file"
  }
  gui_wait_for "window $id was never fully drawn" settled
}

# gui_screenshot ID FILE [--moving]: saves the window (or "root", the screen) once drawn.
gui_screenshot() {
  mkdir -p "$(dirname "$2")"
  gui_drawn "$@"
  echo "screenshot $2"
}
