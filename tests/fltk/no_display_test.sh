#!/bin/sh
# Halbrin10 without a display: a clear message and a non-zero exit, no window, no crash.
program="$1"
output="$("$program" 2>&1)"
status=$?
if [ "$status" -eq 0 ] || [ "$status" -gt 125 ]; then
  echo "expected a plain failure exit, got $status"; exit 1
fi
case "$output" in
  *"needs a graphical display"*) ;;
  *) echo "no clear message: $output"; exit 1 ;;
esac
echo "ok: exit $status"
