#!/usr/bin/env bash
# How soon a cancel takes effect inside one large file, for every library step (compress,
# encrypt, decrypt, uncompress, digest): the time from raising the call's cancel flag to the
# call's return (median and worst of the runs), beside the time the whole file takes, which
# is what a cancel taken only between files could cost. Target: under one second.
# Usage: bench/cancel_bench.sh [size_mb (default 200)] [runs (default 3)]
# BUILD_DIR names the build folder (default: build/); it must hold bin/vaskorn10.dll and
# bin/Compression.dll. The measuring program is compiled here from bench/cancel_latency.cpp.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/bench/bench_lib.sh"
build="${BUILD_DIR:-$root/build}"
size_mb="${1:-200}"
runs="${2:-3}"
for library in vaskorn10.dll Compression.dll; do
  [ -f "$build/bin/$library" ] || { echo "cancel_bench: $build/bin/$library not found; build first" >&2; exit 2; }
done

bench_scratch
"${CXX:-c++}" -std=c++17 -O2 -o "$work/cancel_latency" "$root/bench/cancel_latency.cpp" -ldl -lpthread
mkdir -p "$work/files"
echo "file: ${size_mb} MB, ${runs} runs per step; cancel raised once 16 MB have moved"
"$work/cancel_latency" "$build/bin" "$work/files" "$size_mb" "$runs" |
  awk 'NR == 1 { print; next } { verdict = ($4 < 1000) ? "within 1 s" : "TARGET MISSED"; print $0 "   " verdict }'
