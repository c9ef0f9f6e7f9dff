#!/usr/bin/env bash
# Runs the table of calls against the Linux libraries and, under wine64, against the
# Windows ones, and compares the answers line for line.
#   compare_answers.sh <linux program> <linux libraries> <windows program> <windows libraries>
#                      <work folder> <wine_run.sh and its first two arguments>
set -u
linux_program=$1 linux_libraries=$2 windows_program=$3 windows_libraries=$4 work=$5
shift 5
wine_run=("$@")

rm -rf "$work"
mkdir -p "$work/linux" "$work/windows"
"$linux_program" "$linux_libraries" "$work/linux" > "$work/linux.txt" || { echo "the Linux run failed"; exit 1; }
# wine's drive Z: is the root: Unix paths reach the program unchanged.
"${wine_run[@]}" "$windows_program" "$windows_libraries" "$work/windows" > "$work/windows.raw"
status=$?
[ $status -eq 77 ] && { cat "$work/windows.raw"; exit 77; }
tr -d '\r' < "$work/windows.raw" > "$work/windows.txt"
[ $status -eq 0 ] || { echo "the Windows run failed with $status"; tail -5 "$work/windows.txt"; exit 1; }

# Each side checks itself as well: round trips, fresh random keys, loads and writes.
if grep -nE "DIFFERENT|SAME|cannot|missing export" "$work/linux.txt" "$work/windows.txt"; then exit 1; fi
lines=$(wc -l < "$work/linux.txt")
echo "$lines answers from each side"
[ "$lines" -ge 400 ] || { echo "too few answers"; exit 1; }
diff -u "$work/linux.txt" "$work/windows.txt" | head -40
cmp -s "$work/linux.txt" "$work/windows.txt"
