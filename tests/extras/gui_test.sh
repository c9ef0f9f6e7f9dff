#!/usr/bin/env bash
# The extras' windows as a person meets them: real windows in an X server of the test's own
# with openbox managing them, driven with xdotool's key and mouse events, each one saved as
# a screenshot. Every wait is for a condition, never a fixed time.
# Usage: gui_test.sh CASE DEMO BIN_DIR SCREENSHOT_DIR
#   CASE: splash | startup | about | help | scan | oskrel | halbrin (the real Halbrin10)
set -euo pipefail
case="$1" demo="$2" bin="$3" shots="$4"
source "$(dirname "$0")/../support/gui/gui_lib.sh"
GUI_SHOTS="$shots" GUI_CASE="$case"
mkdir -p "$shots"
scratch="$GUI_SCRATCH"
log="$scratch/log"
: >"$log"
pids=()

gui_on_failure() {
  echo "log:"; sed 's/^/  /' "$log" 2>/dev/null || true
  echo "program output:"; sed 's/^/  /' "$scratch/demo.out" 2>/dev/null || true
}
fail() { gui_fail "$@"; }

gui_start_desktop

absent() { [ -z "$(gui_find "$1")" ] || fail "window $1 is shown"; }
# Waits until the log holds the line.
logged() { gui_wait_for "the log never said '$1'" grep -qxF -- "$1" "$log"; }
# Saves the window as build/screenshots/extras_<name>.png once it is drawn.
shot() { gui_screenshot "$1" "$shots/extras_$2.png"; }
# Presses Enter, the default button of every dialog here, and waits until the window
# titled like the pattern has closed.
close_with_default() {
  gui_keys "$1" Return
  gui_window_gone "$2"
}
start() {
  "$demo" "$@" >>"$scratch/demo.out" 2>&1 &
  pids+=($!); gui_track $!
}
# Waits for the last started demo to end; fails when it ends with an error.
finished() {
  local pid="${pids[-1]}"
  gui_wait_ended "$pid"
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
  id="$(gui_window '^Quorvel Sealvane$')"
  shot "$id" splash
  gui_window_gone '^Quorvel Sealvane$'
  finished
  logged "splash closed by its timer"
  ;;

startup)
  mkdir -p "$scratch/prog"
  cp "$bin/rozudazuv.dat" "$scratch/prog/"
  opts=(--profile "$scratch/profile.ini" --folder "$scratch/prog" --log "$log" --splash 3)
  # First start: splash, then the tip; Next Tip, clear the check box, Close.
  start "${opts[@]}" startup "some archive.enc"
  gui_window '^Quorvel Sealvane$' >/dev/null
  absent '^Tip of the Day$'  # not while the splash is up
  id="$(gui_window '^Tip of the Day$')"
  absent '^Quorvel Sealvane1.0-Beta$'
  shot "$id" tip
  gui_keys "$id" alt+n
  shot "$id" tip_next
  [ "$(compare -metric AE "$shots/extras_tip.png" "$shots/extras_tip_next.png" null: 2>&1 || true)" != "0" ] \
    || fail "Next Tip showed the same tip"
  gui_keys "$id" alt+s
  shot "$id" tip_unticked
  gui_keys "$id" Return
  main="$(gui_window '^Quorvel Sealvane1.0-Beta$')"
  shot "$main" startup_main
  gui_keys "$main" Escape
  finished
  logged "argument some archive.enc"
  [ "$(profile_value StartUp)" = 1 ] || fail "StartUp is '$(profile_value StartUp)', not 1"
  position="$(profile_value FilePos)"
  [ "$position" -gt 0 ] || fail "no FilePos stored"

  # Second start: the tip is off; the splash still shows, then the main window.
  : >"$log"
  start "${opts[@]}" startup
  gui_window '^Quorvel Sealvane$' >/dev/null
  main="$(gui_window '^Quorvel Sealvane1.0-Beta$')"
  absent '^Tip of the Day$'
  gui_keys "$main" Escape
  finished
  logged "main window"

  # Tip on again, but an automation switch keeps it away; the switch is no argument.
  sed -i 's/^StartUp=.*/StartUp=0/' "$scratch/profile.ini"
  for switch in /Embedding -automation; do
    : >"$log"
    start "${opts[@]}" startup "$switch" "x.enc"
    main="$(gui_window '^Quorvel Sealvane1.0-Beta$')"
    absent '^Tip of the Day$'
    gui_keys "$main" Escape
    finished
    logged "argument x.enc"
    ! grep -qF -- "argument $switch" "$log" || fail "$switch was passed on"
  done

  # Escape on the tip stores nothing, even with the check box cleared.
  start "${opts[@]}" startup
  id="$(gui_window '^Tip of the Day$')"
  gui_keys "$id" alt+s
  gui_keys "$id" Escape
  main="$(gui_window '^Quorvel Sealvane1.0-Beta$')"
  gui_keys "$main" Escape
  finished
  [ "$(profile_value StartUp)" = 0 ] || fail "Escape stored StartUp"

  # Help -> Tip of the Day with the tips file missing.
  rm "$scratch/prog/rozudazuv.dat"
  start "${opts[@]}" tip
  id="$(gui_window '^Tip of the Day$')"
  shot "$id" tip_missing_file
  gui_keys "$id" Return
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
  id="$(gui_window '^About Quorvel Sealvane1.0-Beta$')"
  shot "$id" about
  eval "$(xdotool getwindowgeometry --shell "$id")"
  # "More Info>>" sits left of OK in the bottom row.
  more_info=($((WIDTH - 14 - 92 - 8 - 54)) $((HEIGHT - 14 - 15)))

  echo 3 >"$scratch/opener/exit"
  gui_click "$id" "${more_info[@]}"
  logged "open https://www.quorvel.example/crypto/"
  box="$(gui_window '^Quorvel Sealvane 1.0$')"
  shot "$box" about_cannot_open
  close_with_default "$box" '^Quorvel Sealvane 1.0$'
  gui_window '^About Quorvel Sealvane1.0-Beta$' >/dev/null  # the box stays open

  # Opened: nothing to say. (A message box now would take the Enter below, and the About
  # box would not close.)
  : >"$log"
  echo 0 >"$scratch/opener/exit"
  gui_click "$id" "${more_info[@]}"
  logged "open https://www.quorvel.example/crypto/"
  close_with_default "$id" '^About Quorvel Sealvane1.0-Beta$'
  finished
  logged "about closed"
  ;;

help)
  "$demo" help-links "$bin/Rirevo.hlp" || fail "a link of the help leads nowhere"
  start --log "$log" help "$bin/Rirevo.hlp"
  id="$(gui_window '^Quorvel Sealvane Help$')"
  shot "$id" help
  # The first topic of the contents list, then back with Contents.
  gui_click "$id" 120 155
  shot "$id" help_topic
  ! same_view "$shots/extras_help.png" "$shots/extras_help_topic.png" || fail "following a link changed nothing"
  gui_keys "$id" alt+c
  shot "$id" help_contents_again
  same_view "$shots/extras_help.png" "$shots/extras_help_contents_again.png" \
    || fail "Contents did not go back to the contents"
  gui_keys "$id" Escape
  finished
  start help "$scratch/missing.hlp"
  id="$(gui_window '^Quorvel Sealvane Help$')"
  shot "$id" help_missing_file
  gui_keys "$id" Escape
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
  id="$(gui_window '^Scanning completed.$')"
  shot "$id" scan
  gui_keys "$id" Escape
  box="$(gui_window '^Quorvel Sealvane 1.0$')"
  shot "$box" scan_virus_info
  close_with_default "$box" '^Quorvel Sealvane 1.0$'
  gui_window '^Scanning completed.$' >/dev/null  # Escape did not close it
  close_with_default "$id" '^Scanning completed.$'
  finished
  logged "scan outcome 4"
  printf '%s\n' "$scratch/a b.txt" "$scratch/c.txt" /wz >"$scratch/expected"
  grep -lxF /wz "$scratch"/runs/run.* >/dev/null || fail "no scan run"
  cmp -s "$scratch/expected" "$(grep -lxF /wz "$scratch"/runs/run.*)" || fail "scan arguments differ"

  # No scanner at all.
  : >"$log"
  PATH="$scratch/empty" start --folder "$scratch/none" --log "$log" scan "$scratch/c.txt"
  box="$(gui_window '^Quorvel Sealvane 1.0$')"
  shot "$box" scan_no_scanner
  gui_keys "$box" Return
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
  id="$(gui_window '^Quorvel Anti-Virus Kit$')"
  shot "$id" oskrel_infected
  close_with_default "$id" '^Quorvel Anti-Virus Kit$'
  done_id="$(gui_window '^Scanning completed.$')"
  close_with_default "$done_id" '^Scanning completed.$'
  finished
  logged "scan outcome 4"

  # Nothing checked: a warning with the scanner's reason, never "Scanning completed.".
  for setup in empty:oskrel_no_clamav nodb:oskrel_no_signatures; do
    : >"$log"
    PATH="$scratch/${setup%%:*}" start --folder "$bin" --log "$log" scan "$scratch/eicar.com"
    box="$(gui_window '^Quorvel Sealvane 1.0$')"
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
  pids+=($!); gui_track $!
  gui_window '^Quorvel Sealvane$' >/dev/null
  id="$(gui_window '^Tip of the Day$')"
  absent '^Quorvel Sealvane1.0-Beta$'
  gui_keys "$id" Return
  main="$(gui_window '^Quorvel Sealvane1.0-Beta$')"
  shot "$main" halbrin_main
  # Help -> About -> "More Info>>": the failure is told.
  gui_keys "$main" alt+h a
  about="$(gui_window '^About Quorvel Sealvane1.0-Beta$')"
  eval "$(xdotool getwindowgeometry --shell "$about")"
  gui_click "$about" $((WIDTH - 14 - 92 - 8 - 54)) $((HEIGHT - 14 - 15))
  logged "open https://www.quorvel.example/crypto/"
  box="$(gui_window '^Quorvel Sealvane 1.0$')"
  shot "$box" halbrin_cannot_open
  close_with_default "$box" '^Quorvel Sealvane 1.0$'
  close_with_default "$about" '^About Quorvel Sealvane1.0-Beta$'
  gui_keys "$main" Escape
  finished
  grep -qx 'StartUp=0' "$XDG_CONFIG_HOME/Halbrin10.ini" || fail "the tip's choice was not stored"

  printf 'secret phrase\n' >"$scratch/phrase"
  printf 'contents\n' >"$scratch/note.txt"
  "$bin/sealvane" create --passphrase-file "$scratch/phrase" "$scratch/some.enc" "$scratch/note.txt" \
    >/dev/null || fail "sealvane could not create the archive"
  "$bin/Halbrin10" -automation "$scratch/some.enc" >>"$scratch/demo.out" 2>&1 &
  pids+=($!); gui_track $!
  prompt="$(gui_window '^Verifying Passphrase$')"
  absent '^Tip of the Day$'
  gui_window '^Quorvel Sealvane1.0-Beta' >/dev/null
  shot "$prompt" halbrin_open_prompt
  gui_keys "$prompt" Escape
  ;;

*) fail "unknown case $case" ;;
esac
echo "PASS $case"
