#!/usr/bin/env bash
# Runs a Linux command and a Windows one (under wine) and compares what they print.
#   same_output.sh <linux command...> -- <windows command...>
# Exit 77 (skipped) when the Windows side is skipped.
set -u
linux=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do linux+=("$1"); shift; done
shift
expected=$("${linux[@]}") || { echo "the Linux command failed"; exit 1; }
actual=$("$@")
status=$?
[ $status -eq 77 ] && { echo "$actual"; exit 77; }
actual=$(printf '%s' "$actual" | tr -d '\r')
echo "Linux:"; echo "$expected"; echo "Windows:"; echo "$actual"
[ $status -eq 0 ] && [ "$expected" = "$actual" ]
