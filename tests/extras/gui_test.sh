#!/usr/bin/env bash
# The extras' windows as a person meets them: real windows in the X server the test runs
# under (xvfb-run) with openbox managing them, driven with xdotool's key and mouse events,
# each one saved as a screenshot. Every wait is for a condition, never a fixed time.
# Usage: gui_test.sh CASE DEMO BIN_DIR SCREENSHOT_DIR
#   CASE: splash | startup | about | help | scan | oskrel | halbrin (the real Halbrin10)
set -euo pipefail
case="$1" demo="$2" bin="$3" shots="$4"
mkdir -p "$shots"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/extras_gui.XXXXXX")"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
log="$scratch/log"
: >"$log"

fail() {
  echo "FAIL: $*" >&2
  echo "windows shown:" >&2
  xdotool search --onlyvisible --name . 2>/dev/null | while read -r w; do
    echo "  $w $(xdotool getwindowname "$w" 2>/dev/null)" >&2
  done
  echo "program output:" >&2
  sed 's/^/  /' "$scratch/demo.out" >&2 2>/dev/null || true
  exit 1
}

# poll SECONDS COMMAND...: runs the command every 0.1 s until it succeeds.
poll() {
  local tenths=$(($1 * 10)); shift
  for _ in $(seq "$tenths"); do "$@" && return 0; sleep 0.1; done
  return 1
}

# A window manager, as on a desktop: dialogs stack and take the focus. It also stays
# connected for the whole test, so the X server never resets itself between two programs
# (a server whose last client leaves resets, and drops whoever connects meanwhile).
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
openbox --sm-disable >"$scratch/openbox.out" 2>&1 &
wm_pid=$!
poll 30 wm_running || fail "openbox did not start: $(cat "$scratch/openbox.out")"

visible() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1; }
# The id of the visible window whose title matches the pattern (waits up to a minute).
window() {
  local id="" want="$1"
  poll 60 eval 'id="$(visible "$want")"; [ -n "$id" ]' || fail "no window titled $want"
  echo "$id"
}
# Waits until no visible window's title matches the pattern.
gone() {
  local want="$1"
  poll 60 eval '[ -z "$(visible "$want")" ]' || fail "window $want did not close"
}
absent() { [ -z "$(visible "$1")" ] || fail "window $1 is shown"; }
# Waits until the log holds the line.
logged() {
  poll 60 grep -qxF -- "$1" "$log" || fail "the log never said '$1': $(cat "$log")"
}
# Waits until the window shows a finished drawing: two captures a moment apart alike, and
# more than one colour in them.
painted() {
  local id="$1" a="$scratch/paint_a.png" b="$scratch/paint_b.png"
  drawn() {
    import -window "$id" "$b" 2>/dev/null || return 1
    local same=1
    [ -s "$a" ] && [ "$(compare -metric AE "$a" "$b" null: 2>&1 || true)" = "0" ] || same=0
    mv "$b" "$a"
    [ "$same" = 1 ] && [ "$(convert "$a" -format '%k' info:)" -gt 1 ]
  }
  rm -f "$a"
  poll 30 drawn || fail "window $id was never fully drawn"
}
# Saves the window as build/screenshots/extras_<name>.png once it is drawn.
shot() {
  local id="$1" name="$2" file="$shots/extras_$2.png"
  painted "$id"
  cp "$scratch/paint_a.png" "$file"
  echo "screenshot $file"
}
# Real key presses to the window, once the window manager has given it the focus.
keys() {
  local id="$1"; shift
  focused() {
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$id" ] && return 0
    xdotool windowactivate "$id" 2>/dev/null
    return 1
  }
  poll 30 focused || fail "window $id never got the focus"
  xdotool key --clearmodifiers "$@"
}
click() {  # window x y (inside the window), once it is drawn
  painted "$1"
  xdotool mousemove --window "$1" "$2" "$3" click 1
}
# Presses Enter, the default button of every dialog here, and waits until the window
# titled like the pattern has closed.
close_with_default() {
  keys "$1" Return
  gone "$2"
}
start() {
  "$demo" "$@" >>"$scratch/demo.out" 2>&1 &
  pids+=($!)
}
# Waits for the last started demo to end; fails when it ends with an error.
finished() {
  local pid="${pids[-1]}"
  poll 60 eval '! kill -0 "$pid" 2>/dev/null' || fail "the demo did not end"
  wait "$pid" || fail "the demo ended with an error"
}
# True when the two screenshots show the same pixels below the help window's button bar.
same_view() {
  convert "$1" -crop +0+50 +repage "$scratch/view1.png"
  convert "$2" -crop +0+50 +repage "$scratch/view2.png"
  [ "$(compare -metric AE "$scratch/view1.png" "$scratch/view2.png" null: 2>&1 || true)" = "0" ]
}
profile_value() { sed -n "s/^$1=//p" "$scratch/profile.ini"; }

case "$case" in
splash)
  start --log "$log" splash 4
  id="$(window '^Quorvel Sealvane$')"
  shot "$id" splash
  gone '^Quorvel Sealvane$'
  finished
  logged "splash closed by its timer"
  ;;

startup)
  mkdir -p "$scratch/prog"
  cp "$bin/rozudazuv.dat" "$scratch/prog/"
  opts=(--profile "$scratch/profile.ini" --folder "$scratch/prog" --log "$log" --splash 3)
  # First start: splash, then the tip; Next Tip, clear the check box, Close.
  start "${opts[@]}" startup "some archive.enc"
  window '^Quorvel Sealvane$' >/dev/null
  absent '^Tip of the Day$'  # not while the splash is up
  id="$(window '^Tip of the Day$')"
  absent '^Quorvel Sealvane1.0-Beta$'
  shot "$id" tip
  keys "$id" alt+n
  shot "$id" tip_next
  [ "$(compare -metric AE "$shots/extras_tip.png" "$shots/extras_tip_next.png" null: 2>&1 || true)" != "0" ] \
    || fail "Next Tip showed the same tip"
  keys "$id" alt+s
  shot "$id" tip_unticked
  keys "$id" Return
  main="$(window '^Quorvel Sealvane1.0-Beta$')"
  shot "$main" startup_main
  keys "$main" Escape
  finished
  logged "argument some archive.enc"
  [ "$(profile_value StartUp)" = 1 ] || fail "StartUp is '$(profile_value StartUp)', not 1"
  position="$(profile_value FilePos)"
  [ "$position" -gt 0 ] || fail "no FilePos stored"

  # Second start: the tip is off; the splash still shows, then the main window.
  : >"$log"
  start "${opts[@]}" startup
  window '^Quorvel Sealvane$' >/dev/null
  main="$(window '^Quorvel Sealvane1.0-Beta$')"
  absent '^Tip of the Day$'
  keys "$main" Escape
  finished
  logged "main window"

  # Tip on again, but an automation switch keeps it away; the switch is no argument.
  sed -i 's/^StartUp=.*/StartUp=0/' "$scratch/profile.ini"
  for switch in /Embedding -automation; do
    : >"$log"
    start "${opts[@]}" startup "$switch" "x.enc"
    main="$(window '^Quorvel Sealvane1.0-Beta$')"
    absent '^Tip of the Day$'
    keys "$main" Escape
    finished
    logged "argument x.enc"
    ! grep -qF -- "argument $switch" "$log" || fail "$switch was passed on"
  done

  # Escape on the tip stores nothing, even with the check box cleared.
  start "${opts[@]}" startup
  id="$(window '^Tip of the Day$')"
  keys "$id" alt+s
  keys "$id" Escape
  main="$(window '^Quorvel Sealvane1.0-Beta$')"
  keys "$main" Escape
  finished
  [ "$(profile_value StartUp)" = 0 ] || fail "Escape stored StartUp"

  # Help -> Tip of the Day with the tips file missing.
  rm "$scratch/prog/rozudazuv.dat"
  start "${opts[@]}" tip
  id="$(window '^Tip of the Day$')"
  shot "$id" tip_missing_file
  keys "$id" Return
  finished
  logged "tip closed"
  ;;

about)
  # A stand-in opener on PATH: logs what it is given, exits with the code in its exit file
  # (3: nothing on this desktop can open the address).
  mkdir -p "$scratch/opener"
  cat >"$scratch/opener/xdg-open" <<SCRIPT
#!/bin/sh
echo "open \$*" >>"$log"
exit \$(cat "$scratch/opener/exit")
SCRIPT
  chmod 755 "$scratch/opener/xdg-open"
  PATH="$scratch/opener:$PATH" start --log "$log" about
  id="$(window '^About Quorvel Sealvane1.0-Beta$')"
  shot "$id" about
  eval "$(xdotool getwindowgeometry --shell "$id")"
  # "More Info>>" sits left of OK in the bottom row.
  more_info=($((WIDTH - 14 - 92 - 8 - 54)) $((HEIGHT - 14 - 15)))

  echo 3 >"$scratch/opener/exit"
  click "$id" "${more_info[@]}"
  logged "open https://www.quorvel.example/crypto/"
  box="$(window '^Quorvel Sealvane 1.0$')"
  shot "$box" about_cannot_open
  close_with_default "$box" '^Quorvel Sealvane 1.0$'
  window '^About Quorvel Sealvane1.0-Beta$' >/dev/null  # the box stays open

  # Opened: nothing to say. (A message box now would take the Enter below, and the About
  # box would not close.)
  : >"$log"
  echo 0 >"$scratch/opener/exit"
  click "$id" "${more_info[@]}"
  logged "open https://www.quorvel.example/crypto/"
  close_with_default "$id" '^About Quorvel Sealvane1.0-Beta$'
  finished
  logged "about closed"
  ;;

help)
  "$demo" help-links "$bin/Rirevo.hlp" || fail "a link of the help leads nowhere"
  start --log "$log" help "$bin/Rirevo.hlp"
  id="$(window '^Quorvel Sealvane Help$')"
  shot "$id" help
  # The first topic of the contents list, then back with Contents.
  click "$id" 120 155
  shot "$id" help_topic
  ! same_view "$shots/extras_help.png" "$shots/extras_help_topic.png" || fail "following a link changed nothing"
  keys "$id" alt+c
  shot "$id" help_contents_again
  same_view "$shots/extras_help.png" "$shots/extras_help_contents_again.png" \
    || fail "Contents did not go back to the contents"
  keys "$id" Escape
  finished
  start help "$scratch/missing.hlp"
  id="$(window '^Quorvel Sealvane Help$')"
  shot "$id" help_missing_file
  keys "$id" Escape
  finished
  ;;

scan)
  # A stand-in scanner that records its arguments and takes a second.
  mkdir -p "$scratch/prog" "$scratch/runs"
  cat >"$scratch/prog/Oskrel.exe" <<SCRIPT
#!/bin/sh
for a in "\$@"; do printf '%s\n' "\$a"; done >"$scratch/runs/run.\$\$"
[ "\$#" -gt 1 ] && sleep 1
exit 0
SCRIPT
  chmod 755 "$scratch/prog/Oskrel.exe"
  printf 'one' >"$scratch/a b.txt"
  printf 'two' >"$scratch/c.txt"
  start --folder "$scratch/prog" --log "$log" scan "$scratch/a b.txt" "$scratch/c.txt"
  id="$(window '^Scanning completed.$')"
  shot "$id" scan
  keys "$id" Escape
  box="$(window '^Quorvel Sealvane 1.0$')"
  shot "$box" scan_virus_info
  close_with_default "$box" '^Quorvel Sealvane 1.0$'
  window '^Scanning completed.$' >/dev/null  # Escape did not close it
  close_with_default "$id" '^Scanning completed.$'
  finished
  logged "scan outcome 4"
  printf '%s\n' "$scratch/a b.txt" "$scratch/c.txt" /wz >"$scratch/expected"
  grep -lxF /wz "$scratch"/runs/run.* >/dev/null || fail "no scan run"
  cmp -s "$scratch/expected" "$(grep -lxF /wz "$scratch"/runs/run.*)" || fail "scan arguments differ"

  # No scanner at all.
  : >"$log"
  PATH="$scratch/empty" start --folder "$scratch/none" --log "$log" scan "$scratch/c.txt"
  box="$(window '^Quorvel Sealvane 1.0$')"
  shot "$box" scan_no_scanner
  keys "$box" Return
  finished
  logged "scan outcome 1"
  ;;

oskrel)
  # Our Oskrel.exe with a clamscan that finds something, with none installed, and with
  # one that has no signature files (it checks nothing and says why on its error output).
  mkdir -p "$scratch/clam" "$scratch/empty" "$scratch/nodb"
  cat >"$scratch/clam/clamscan" <<'SCRIPT'
#!/bin/sh
for a in "$@"; do case "$a" in --*) ;; *) echo "$a: Eicar-Test-Signature FOUND" ;; esac; done
exit 1
SCRIPT
  cat >"$scratch/nodb/clamscan" <<'SCRIPT'
#!/bin/sh
echo "LibClamAV Error: cli_loaddbdir(): No supported database files found in /var/lib/clamav" >&2
echo "ERROR: Can't open file or directory" >&2
exit 2
SCRIPT
  chmod 755 "$scratch/clam/clamscan" "$scratch/nodb/clamscan"
  printf 'x' >"$scratch/eicar.com"
  PATH="$scratch/clam" start --folder "$bin" --log "$log" scan "$scratch/eicar.com"
  id="$(window '^Quorvel Anti-Virus Kit$')"
  shot "$id" oskrel_infected
  close_with_default "$id" '^Quorvel Anti-Virus Kit$'
  done_id="$(window '^Scanning completed.$')"
  close_with_default "$done_id" '^Scanning completed.$'
  finished
  logged "scan outcome 4"

  # Nothing checked: a warning with the scanner's reason, never "Scanning completed.".
  for setup in empty:oskrel_no_clamav nodb:oskrel_no_signatures; do
    : >"$log"
    PATH="$scratch/${setup%%:*}" start --folder "$bin" --log "$log" scan "$scratch/eicar.com"
    box="$(window '^Quorvel Sealvane 1.0$')"
    absent '^Quorvel Anti-Virus Kit$'
    shot "$box" "${setup#*:}"
    close_with_default "$box" '^Quorvel Sealvane 1.0$'
    finished
    logged "scan outcome 6"
    absent '^Scanning completed.$'
  done
  ;;

halbrin)
  # The real program: splash, tip, main window; then with an archive to open.
  export XDG_CONFIG_HOME="$scratch/config"
  # An opener that finds nothing to open the address with, as on a bare desktop.
  mkdir -p "$scratch/opener"
  printf '#!/bin/sh\necho "open $*" >>"%s"\nexit 3\n' "$log" >"$scratch/opener/xdg-open"
  chmod 755 "$scratch/opener/xdg-open"
  PATH="$scratch/opener:$PATH" "$bin/Halbrin10" >>"$scratch/demo.out" 2>&1 &
  pids+=($!)
  window '^Quorvel Sealvane$' >/dev/null
  id="$(window '^Tip of the Day$')"
  absent '^Quorvel Sealvane1.0-Beta$'
  keys "$id" Return
  main="$(window '^Quorvel Sealvane1.0-Beta$')"
  shot "$main" halbrin_main
  # Help -> About -> "More Info>>": the failure is told.
  keys "$main" alt+h a
  about="$(window '^About Quorvel Sealvane1.0-Beta$')"
  eval "$(xdotool getwindowgeometry --shell "$about")"
  click "$about" $((WIDTH - 14 - 92 - 8 - 54)) $((HEIGHT - 14 - 15))
  logged "open https://www.quorvel.example/crypto/"
  box="$(window '^Quorvel Sealvane 1.0$')"
  shot "$box" halbrin_cannot_open
  keys "$box" Return
  close_with_default "$about" '^About Quorvel Sealvane1.0-Beta$'
  keys "$main" Escape
  finished
  grep -qx 'StartUp=0' "$XDG_CONFIG_HOME/Halbrin10.ini" || fail "the tip's choice was not stored"

  printf 'secret phrase\n' >"$scratch/phrase"
  printf 'contents\n' >"$scratch/note.txt"
  "$bin/sealvane" create --passphrase-file "$scratch/phrase" "$scratch/some.enc" "$scratch/note.txt" \
    >/dev/null || fail "sealvane could not create the archive"
  "$bin/Halbrin10" -automation "$scratch/some.enc" >>"$scratch/demo.out" 2>&1 &
  pids+=($!)
  prompt="$(window '^Verifying Passphrase$')"
  absent '^Tip of the Day$'
  window '^Quorvel Sealvane1.0-Beta' >/dev/null
  shot "$prompt" halbrin_open_prompt
  keys "$prompt" Escape
  ;;

*) fail "unknown case $case" ;;
esac
echo "PASS $case"
