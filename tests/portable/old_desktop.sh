#!/usr/bin/env bash
# A self-decrypting file made here starts on a desktop with glibc 2.31 and extracts: made by
# sealvane from the built stub and libraries, then run inside the Debian 11 root (its own C
# library, X11 and font libraries) against this X server with openbox, and driven by key
# presses as its recipient would.
#   old_desktop.sh <bin folder> <root> <oldest glibc> <in-portable-root.sh> <screenshot folder>
#                  <scratch folder> [<reason the check is skipped>]
# It starts its own X server and openbox. Exits 77 (skipped) with the reason when the
# build could not make the self-decrypting file portable.
set -euo pipefail
BIN=$1 OLD_ROOT=$2 OLDEST=$3 IN_ROOT=$4 SHOTS=$5 SCRATCH=$6 SKIPPED=${7:-}
if [ -n "$SKIPPED" ]; then
  echo "SKIPPED: no Debian 11 root to run in: $SKIPPED"
  exit 77
fi
SCENARIO=old_desktop
source "$(dirname "$0")/../stub/gui/stub_gui_lib.sh"

W=$SCRATCH/old_desktop
rm -rf "$W"
mkdir -p "$W/src/docs" "$W/run" "$W/tmp" "$W/dest"
TMPDIR_FOR_STUB=$W/tmp
LOG=$W/messages.log
PASS="old desktop"
TITLE=Parcel

# The C library inside the root is the old one: the run below proves something.
libc=$("$IN_ROOT" "$OLD_ROOT" -- getconf GNU_LIBC_VERSION)
[ "$libc" = "glibc $OLDEST" ] || fail "the root has $libc, not glibc $OLDEST"

printf 'Sent to an older desktop.\n' > "$W/src/notes.txt"
head -c 50000 /dev/urandom > "$W/src/photo.bin"
seq 1 20000 > "$W/src/docs/numbers.csv"
printf '%s\n' "$PASS" > "$W/pass.txt"
( cd "$W/src" && "$BIN/sealvane" create --passphrase-file "$W/pass.txt" "$W/made.exe" notes.txt photo.bin docs ) \
  || fail "sealvane could not build the self-decrypting file"
cp "$W/made.exe" "$W/run/$TITLE.exe"
chmod 755 "$W/run/$TITLE.exe"
FILES=(notes.txt photo.bin docs/numbers.csv)

# An X server and a window manager, so that windows stack and take focus as on a desktop.
gui_start_desktop

# The recipient's folders, seen inside the root under /home/recipient.
: > "$LOG"
"$IN_ROOT" "$OLD_ROOT" \
  --bind "$W/run" /home/recipient/run --bind "$W/tmp" /home/recipient/tmp \
  --bind "$W/dest" /home/recipient/dest \
  --ro-bind /tmp/.X11-unix /tmp/.X11-unix --ro-bind "$XAUTHORITY" /home/recipient/.Xauthority \
  --env DISPLAY="$DISPLAY" --env XAUTHORITY=/home/recipient/.Xauthority \
  --env TMPDIR=/home/recipient/tmp --env PINDREL_ECHO_MESSAGES=1 \
  -- /bin/sh -c "cd /home/recipient/run && exec ./$TITLE.exe" 2>"$LOG" &
PID=$!
gui_track "$PID"

id=$(wait_window "Verifying pass-phrase")
shot old_desktop_passphrase
gui_type "$id" "$PASS"
gui_keys "$id" Return
wait_window_gone "Verifying pass-phrase"
main=$(wait_window "Quorvel Self-Decryptor")
shot old_desktop_main_window

# The destination field has the focus when the window opens.
gui_keys "$main" ctrl+a BackSpace
gui_type "$main" /home/recipient/dest/all
gui_keys "$main" alt+a
for f in "${FILES[@]}"; do wait_same_file "$W/dest/all/$f" "$W/src/$f"; done
[ "$(find "$W/dest/all" -type f | wc -l)" = ${#FILES[@]} ] || fail "Extract All wrote other files"
shot old_desktop_extracted

gui_keys "$main" alt+x
expect_status 0
if grep -q '^message: ' "$LOG"; then fail "unexpected messages: $(grep '^message: ' "$LOG")"; fi
echo "the self-decrypting file started on $libc and extracted ${#FILES[@]} files"
