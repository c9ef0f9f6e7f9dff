#!/usr/bin/env bash
# Runs a Windows console program under the 64-bit wine loader, in its own wine prefix.
#   wine_run.sh <wine64> <prefix folder> <program.exe> [arguments]
# Exit 77 (skipped) when wine64 or the program is missing; else the program's exit code.
set -u
wine64=$1 prefix=$2 program=$3
shift 3
if [ ! -x "$wine64" ]; then echo "skipped: no wine64"; exit 77; fi
if [ ! -f "$program" ]; then echo "skipped: $program is not built (scripts/build-windows.sh)"; exit 77; fi
mkdir -p "$prefix"
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
exec "$wine64" "$program" "$@"
