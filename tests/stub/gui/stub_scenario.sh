#!/usr/bin/env bash
# One use of a real self-decrypting file, as its recipient would go through it: built by
# sealvane from the real stub and libraries, copied alone into an empty folder and run with
# an empty LD_LIBRARY_PATH and a private TMPDIR, under its own X server and openbox.
#   stub_scenario.sh <scenario> <bin folder> <screenshot folder> <scratch folder> <archive maker>
set -euo pipefail
SCENARIO=$1 BIN=$2 SHOTS=$3 ROOT=$4 MAKER=$5
source "$(dirname "$0")/stub_gui_lib.sh"
gui_start_desktop

W=$ROOT/$SCENARIO
rm -rf "$W"
mkdir -p "$W/src/docs/2000" "$W/src/docs/empty-after" "$W/tmp" "$W/run" "$W/dest" "$W/home"
chmod 700 "$W/home"
TMPDIR_FOR_STUB=$W/tmp
LOG=$W/messages.log
PID=""
PASS="correct horse"
printf '%s\n' "$PASS" > "$W/pass.txt"
TITLE="Holiday"        # the program's file name less its extension: its message boxes' caption
MAIN="Quorvel Self-Decryptor"
# The second line of every message about a damaged file, as the message log writes it.
DAMAGED='\n"Holiday.exe" looks damaged or incompletely downloaded. Please get the file again.'
# The help text as the message log writes it (line breaks as \n), naming the file in lower case.
HELP_TEXT='To Extract all the files in "holiday.exe" Press "Extract All"\n Instead of extracting all the files ,you may select the files you want and click "Extract"\n\n You may select the folder where you want to extract files by pressing the Browse button\n This folder will be created if it doesn'"'"'t exist '
PROMPT="Verifying pass-phrase"

# The person's files: text, binary, a compressible one, sub-folders.
printf 'Dear recipient,\nthe files are attached.\n' > "$W/src/notes.txt"
head -c 70000 /dev/urandom > "$W/src/photo.png"
seq 1 40000 > "$W/src/docs/numbers.csv"
head -c 3001 /dev/urandom > "$W/src/docs/2000/report.doc"
printf 'x' > "$W/src/docs/2000/tiny.txt"
# Large enough that the progress window is still up when the keys reach it.
if [ "$SCENARIO" = cancel-progress ]; then
  head -c 160000000 /dev/urandom > "$W/src/docs/large.bin"
elif [ "$SCENARIO" = sigkill ]; then
  head -c 60000000 /dev/urandom > "$W/src/docs/large.bin"
fi
rmdir "$W/src/docs/empty-after"

( cd "$W/src" && "$BIN/sealvane" create --passphrase-file "$W/pass.txt" "$W/made.exe" notes.txt photo.png docs ) \
  || fail "sealvane could not build the self-decrypting file"
# Entries as sealvane lists them, in entry order; the stub shows them newest first.
mapfile -t ENTRIES < <("$BIN/sealvane" list --passphrase-file "$W/pass.txt" "$W/made.exe" | cut -f1)
[ ${#ENTRIES[@]} -ge 5 ] || fail "unexpected listing: ${ENTRIES[*]}"
row_entry() { echo "${ENTRIES[$(( ${#ENTRIES[@]} - 1 - $1 ))]}"; }

install_program() {  # <file to copy>
  cp "$1" "$W/run/$TITLE.exe"
  chmod 755 "$W/run/$TITLE.exe"
  [ "$(ls -A "$W/run")" = "$TITLE.exe" ] || fail "the run folder holds more than the program"
}

start_program() {  # [environment settings]...
  : > "$LOG"
  ( cd "$W/run" && exec env LD_LIBRARY_PATH= TMPDIR="$W/tmp" HOME="$W/home" PINDREL_ECHO_MESSAGES=1 "$@" \
      "./$TITLE.exe" 2>"$LOG" ) &
  PID=$!
  gui_track "$PID"
}

# The recipient's home folder holds nothing the program wrote (no toolkit preferences).
expect_clean_home() {
  local left
  left=$(find "$W/home" -mindepth 1 | head -5)
  [ -z "$left" ] || fail "written into the home folder: $left"
}

# Flips one byte of file $1 at position $2.
flip_byte() {
  local byte
  byte=$(od -An -tu1 -j "$2" -N1 "$1" | tr -d ' ')
  printf "$(printf '\\%03o' $(( byte ^ 1 )))" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}

answer_prompt() {  # <pass phrase>
  local id
  id=$(wait_window "$PROMPT")
  gui_type "$id" "$1"
  gui_keys "$id" Return
  wait_window_gone "$PROMPT"
}

# Layout of the main window (pixels inside it), as CSelfDecryptorView places its controls.
DEST_X=200 DEST_Y=52
ROW_X=120 FIRST_ROW_Y=115 ROW_STEP=22
CHECK_X=24 CHECK_Y=363

set_destination() {  # <main window> <folder>
  gui_click "$1" $DEST_X $DEST_Y
  gui_keys "$1" ctrl+a BackSpace
  gui_type "$1" "$2"
}

select_rows() {  # <main window> <row>...
  local id=$1 first=1; shift
  for r in "$@"; do
    if [ $first = 1 ]; then gui_click "$id" $ROW_X $((FIRST_ROW_Y + r * ROW_STEP)); first=0
    else gui_click "$id" $ROW_X $((FIRST_ROW_Y + r * ROW_STEP)) ctrl; fi
  done
}

expect_messages() {  # the exact message texts, in order
  local want got
  want=$(printf '%s\n' "$@")
  got=$(sed -n 's/^message: [^:]*: //p' "$LOG")
  [ "$got" = "$want" ] || fail "messages were:\n$got\nexpected:\n$want"
}

finish_with_exit() {  # <main window>
  gui_keys "$1" alt+x
  expect_status 0
  expect_clean_tmp
  expect_clean_home
}

case "$SCENARIO" in
happy)
  install_program "$W/made.exe"
  start_program
  id=$(wait_window "$PROMPT")
  shot passphrase
  gui_type "$id" "not it"
  shot passphrase_typed
  gui_keys "$id" Return
  wait_message "Incorrect passphrase,Please try again"
  box=$(wait_window "$TITLE")
  shot message_incorrect
  gui_keys "$box" Return
  answer_prompt "$PASS"
  main=$(wait_window "$MAIN")
  shot main_window

  # Extract All into the folder proposed: beside the program, named after it.
  gui_keys "$main" alt+a
  wait_commands_ended 1
  for e in "${ENTRIES[@]}"; do wait_same_file "$W/run/$TITLE/$e" "$W/src/$e"; done
  [ "$(find "$W/run/$TITLE" -type f | wc -l)" = ${#ENTRIES[@]} ] || fail "Extract All wrote other files"
  [ -z "$(find "$W/tmp" -type f ! -name '.*')" ] || fail "files in the temporary folder: $(find "$W/tmp" -type f)"
  shot main_after_extract_all
  # The focus is back on the button that ran the command, not on Exit: a space runs it again.
  gui_keys "$main" space
  wait_commands_ended 2
  for e in "${ENTRIES[@]}"; do cmp -s "$W/run/$TITLE/$e" "$W/src/$e" || fail "second Extract All changed $e"; done

  # Extract two selected rows into a folder that does not exist yet.
  set_destination "$main" "$W/dest/two"
  select_rows "$main" 0 2
  shot main_two_selected
  gui_keys "$main" alt+e
  wait_commands_ended 3
  for r in 0 2; do wait_same_file "$W/dest/two/$(row_entry $r)" "$W/src/$(row_entry $r)"; done
  [ "$(find "$W/dest/two" -type f | wc -l)" = 2 ] || fail "Extract took more than the two rows"

  # With the check box cleared, an existing file brings the question; No keeps it.
  kept=$(row_entry 0)
  printf 'the recipient changed this\n' > "$W/dest/two/$kept"
  cp "$W/dest/two/$kept" "$W/kept.copy"
  gui_click "$main" $CHECK_X $CHECK_Y
  select_rows "$main" 0
  gui_keys "$main" alt+e
  wait_message "Overwrite existing file?"
  question=$(wait_window "$(basename "$kept")")
  shot overwrite_question
  gui_keys "$question" n
  wait_window_gone "$(basename "$kept")"
  wait_commands_ended 4
  cmp -s "$W/dest/two/$kept" "$W/kept.copy" || fail "No did not keep $kept"

  # Help, About, the folder picker.
  gui_keys "$main" alt+h
  help=$(wait_window "Quorvel Self Decryptor Ver1.0")
  shot help
  gui_keys "$help" Return
  wait_window_gone "Quorvel Self Decryptor Ver1.0"
  gui_keys "$main" alt+b
  about=$(wait_window "About Quorvel Self-Decryptor")
  shot about
  gui_keys "$about" Return
  wait_window_gone "About Quorvel Self-Decryptor"
  gui_click "$main" 634 52
  picker=$(wait_window "Select Folder")
  shot folder_picker
  gui_keys "$picker" Escape
  wait_window_gone "Select Folder"

  expect_messages "Incorrect passphrase,Please try again" "Overwrite existing file?" "$HELP_TEXT"
  finish_with_exit "$main"
  ;;

cancel-progress)
  install_program "$W/made.exe"
  start_program
  answer_prompt "$PASS"
  main=$(wait_window "$MAIN")
  set_destination "$main" "$W/dest"
  gui_keys "$main" alt+a
  progress=$(wait_window "$TITLE - Extracting")
  shot progress
  gui_keys "$progress" Escape
  wait_window_gone "$TITLE - Extracting"
  wait_commands_ended 1
  # Stopped before the last steps: the plain and uncompressed files are never placed and
  # the work folder is gone; the program goes on.
  left=$(find "$W/tmp" -mindepth 1 -name work 2>/dev/null)
  [ -z "$left" ] || fail "work folder left after Cancel: $left"
  expect_messages
  finish_with_exit "$main"
  ;;

wrong-three)
  install_program "$W/made.exe"
  start_program
  for attempt in 1 2 3; do
    id=$(wait_window "$PROMPT")
    gui_type "$id" "wrong $attempt"
    gui_keys "$id" Return
    if [ $attempt -lt 3 ]; then
      wait_message "Incorrect passphrase,Please try again"
      box=$(wait_window "$TITLE"); gui_keys "$box" Return; wait_window_gone "$TITLE"
    fi
  done
  wait_message "Sorry,Incorrect passphrase"
  box=$(wait_window "$TITLE")
  shot message_sorry
  gui_keys "$box" Return
  expect_status 1
  expect_messages "Incorrect passphrase,Please try again" "Incorrect passphrase,Please try again" \
    "Sorry,Incorrect passphrase"
  expect_clean_tmp
  ;;

cancel-prompt)
  install_program "$W/made.exe"
  start_program
  answer_prompt "wrong"
  wait_message "Incorrect passphrase,Please try again"
  box=$(wait_window "$TITLE"); gui_keys "$box" Return
  id=$(wait_window "$PROMPT")
  gui_keys "$id" Escape
  expect_status 0
  expect_messages "Incorrect passphrase,Please try again"
  expect_clean_tmp
  ;;

corrupt|corrupt-engine)
  cp "$W/made.exe" "$W/damaged.exe"
  if [ "$SCENARIO" = corrupt ]; then
    # One byte in the middle of the user files' data.
    pos=$(( $(stat -c %s "$W/damaged.exe") - 40000 ))
  else
    # One byte in the middle of the crypto engine the file carries (entry 0, right after the stub).
    pos=$(( $(stat -c %s "$BIN/pindrel10.exe") + $(stat -c %s "$BIN/vaskorn10.dll") / 2 ))
  fi
  flip_byte "$W/damaged.exe" $pos
  install_program "$W/damaged.exe"
  start_program
  wait_message "Correcpted File:"
  box=$(wait_window "$TITLE")
  shot "integrity_${SCENARIO}"
  gui_keys "$box" Return
  expect_status 1
  expect_messages "Correcpted File:$DAMAGED"
  [ -z "$(ls -A "$W/dest")" ] || fail "something was extracted from a damaged file"
  expect_clean_tmp
  expect_clean_home
  ;;

bare)
  install_program "$BIN/pindrel10.exe"
  start_program
  wait_message "Archive contains No files Inside"
  box=$(wait_window "$TITLE")
  shot message_no_files_inside
  gui_keys "$box" Return
  expect_status 1
  expect_messages "Archive contains No files Inside$DAMAGED"
  expect_clean_tmp
  ;;

libraries-only)
  "$MAKER" libraries "$BIN/pindrel10.exe" "$W/libs.exe" "$PASS" || fail "could not write the file"
  install_program "$W/libs.exe"
  start_program
  wait_message "Archive contains no files"
  box=$(wait_window "$TITLE")
  gui_keys "$box" Return
  answer_prompt "$PASS"
  main=$(wait_window "$MAIN")
  shot main_window_empty
  gui_keys "$main" alt+a
  expect_messages "Archive contains no files"
  finish_with_exit "$main"
  [ -z "$(ls -A "$W/dest")" ] || fail "an empty archive extracted something"
  ;;

sigterm|sigkill)
  install_program "$W/made.exe"
  start_program
  answer_prompt "$PASS"
  main=$(wait_window "$MAIN")
  # The libraries never lie on disk; the private folder does, with its work folder.
  [ -z "$(find "$W/tmp" -name '*.dll')" ] || fail "a library was written into TMPDIR"
  [ -n "$(find "$W/tmp" -mindepth 1 -maxdepth 1 -name 'vas*')" ] || fail "no private folder in TMPDIR"
  if [ "$SCENARIO" = sigterm ]; then
    kill -TERM "$PID"
    expect_status 143
  else
    # Killed in the middle of an extraction, while its data lies in the work folder.
    gui_keys "$main" alt+a
    wait_window "$TITLE - Extracting" >/dev/null
    working_file() { [ -n "$(find "$W/tmp" -path '*/work/*' -type f -size +1k 2>/dev/null | head -1)" ]; }
    gui_wait_for "no working file appeared" working_file
    kill -KILL "$PID"
    expect_status 137
  fi
  expect_clean_tmp
  ;;

unsafe-destination)
  # A folder every user can write to is refused, with the reason; nothing lands there.
  mkdir -p "$W/open"
  chmod 777 "$W/open"
  install_program "$W/made.exe"
  start_program
  answer_prompt "$PASS"
  main=$(wait_window "$MAIN")
  set_destination "$main" "$W/open"
  gui_keys "$main" alt+a
  wait_message "Other users can write to this folder"
  box=$(wait_window "$TITLE")
  shot message_unsafe_destination
  gui_keys "$box" Return
  wait_commands_ended 1
  [ -z "$(ls -A "$W/open")" ] || fail "files were extracted into a folder others can write to"
  finish_with_exit "$main"
  ;;

nodisplay)
  # No X server to talk to: the toolkit ends the program at its first window.
  install_program "$W/made.exe"
  start_program DISPLAY=:4242
  expect_status 1
  grep -q "Can't open display" "$LOG" || fail "expected the toolkit's display error"
  expect_clean_tmp
  ;;

hostile)
  "$MAKER" hostile "$BIN/pindrel10.exe" "$W/hostile.exe" "$PASS" || fail "could not write the file"
  mkdir -p "$W/cage"
  echo marker > "$W/cage/marker"
  install_program "$W/hostile.exe"
  before=$(cd "$W" && find . -path ./tmp -prune -o -path ./messages.log -prune -o -print | sort)
  start_program
  answer_prompt "$PASS"
  main=$(wait_window "$MAIN")
  set_destination "$main" "$W/cage/dest"
  gui_keys "$main" alt+a
  # Every refused name of the command is told in one box, at its end.
  wait_message "Unsafe file name in the archive"
  box=$(wait_window "$TITLE")
  shot hostile_names
  gui_keys "$box" Return
  wait_window_gone "$TITLE"
  wait_commands_ended 1
  [ "$(message_count)" = 1 ] || fail "expected one message for the refused names, got $(message_count)"
  [ "$(cat "$W/cage/dest/a.txt")" = "good 0" ] || fail "a good name was not extracted"
  [ -f "$W/cage/dest/docs/x.txt" ] || fail "a good name in a sub-folder was not extracted"
  after=$(cd "$W" && find . -path ./tmp -prune -o -path ./messages.log -prune -o -path ./cage/dest -prune -o -print | sort)
  extra=$(comm -13 <(echo "$before") <(echo "$after") | grep -v '^./cage/dest$' || true)
  [ -z "$extra" ] || fail "written outside the destination: $extra"
  ! grep '^message: ' "$LOG" | grep -v 'Unsafe file name in the archive' || fail "unexpected messages"
  finish_with_exit "$main"
  ;;

meeting)
  # Built by sealvane from files whose stored names meet: x.txt compressed beside a plain
  # x.txt.gz, y.txt compressed and encrypted beside an encrypted y.txt.gz, and names of
  # 255 and 253 bytes.
  mkdir -p "$W/m1" "$W/m2"
  LONG=$(head -c 251 /dev/zero | tr '\0' L).txt
  NEAR=$(head -c 249 /dev/zero | tr '\0' S).txt
  seq 1 2000 > "$W/m1/x.txt"
  head -c 3000 /dev/urandom > "$W/m2/x.txt.gz"
  seq 5 3000 > "$W/m1/y.txt"
  head -c 2000 /dev/urandom > "$W/m2/y.txt.gz"
  seq 1 500 > "$W/m1/$LONG"
  head -c 100 /dev/urandom > "$W/m2/$NEAR"
  S=("$BIN/sealvane") P=(--passphrase-file "$W/pass.txt")
  "${S[@]}" create --algorithm none "${P[@]}" "$W/meeting.exe" "$W/m1/x.txt" || fail "create"
  "${S[@]}" add --algorithm none --no-compress "${P[@]}" "$W/meeting.exe" "$W/m2/x.txt.gz" || fail "add x.txt.gz"
  "${S[@]}" add "${P[@]}" "$W/meeting.exe" "$W/m1/y.txt" "$W/m1/$LONG" || fail "add y.txt"
  "${S[@]}" add --no-compress --algorithm DES "${P[@]}" "$W/meeting.exe" "$W/m2/y.txt.gz" "$W/m2/$NEAR" \
    || fail "add y.txt.gz"
  install_program "$W/meeting.exe"
  start_program
  answer_prompt "$PASS"
  main=$(wait_window "$MAIN")
  shot main_window_meeting
  expect_all_six() {  # <folder>
    for f in x.txt y.txt "$LONG"; do wait_same_file "$1/$f" "$W/m1/$f"; done
    for f in x.txt.gz y.txt.gz "$NEAR"; do wait_same_file "$1/$f" "$W/m2/$f"; done
    [ "$(find "$1" -type f | wc -l)" = 6 ] || fail "$1 holds other files"
  }
  set_destination "$main" "$W/dest/all"
  gui_keys "$main" alt+a
  wait_commands_ended 1
  expect_all_six "$W/dest/all"
  set_destination "$main" "$W/dest/rows"
  select_rows "$main" 0 1 2 3 4 5
  shot main_window_meeting_selected
  gui_keys "$main" alt+e
  wait_commands_ended 2
  expect_all_six "$W/dest/rows"
  expect_messages
  finish_with_exit "$main"
  ;;

*) fail "unknown scenario $SCENARIO" ;;
esac
echo "PASS: $SCENARIO"
