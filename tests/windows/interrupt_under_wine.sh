#!/usr/bin/env bash
# Starts interrupt_probe under wine, sends it SIGINT (Ctrl-C) once it is ready, and expects
# it to report the interrupt and exit 0; run the same way with a Linux build of the probe.
#   interrupt_under_wine.sh <output file> <command...>
set -u
output=$1
shift
rm -f "$output"
"$@" > "$output" 2>&1 &
probe=$!
for _ in $(seq 300); do  # up to 30 s for wine to start
  grep -q ready "$output" 2>/dev/null && break
  grep -q skipped "$output" 2>/dev/null && { cat "$output"; wait $probe; exit $?; }
  kill -0 $probe 2>/dev/null || break
  sleep 0.1
done
grep -q ready "$output" || { echo "the probe did not start"; cat "$output"; kill $probe 2>/dev/null; exit 1; }
kill -INT $probe
wait $probe
status=$?
tr -d '\r' < "$output"
grep -q interrupted "$output" && [ $status -eq 0 ]
