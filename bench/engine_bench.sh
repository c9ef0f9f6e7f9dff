#!/usr/bin/env bash
# Times the crypto engine against the reference tools on one file, in one run:
#   DesCrypto three-key 3DES-CBC  vs  openssl enc -des-ede3-cbc -nopad
#   digestFile                     vs  md5sum
# Runs alternate between the two sides; prints the medians and the ratios.
# Usage: bench/engine_bench.sh [size_mb (default 64)] [runs (default 5)]
# BUILD_DIR names the build folder (default: build/); it must hold bin/engine-call.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
size_mb="${1:-64}"
runs="${2:-5}"
call="$build/bin/engine-call"
[ -x "$call" ] || { echo "engine_bench: $call not found; build first (scripts/build.sh)" >&2; exit 2; }

work="$(mktemp -d "${TMPDIR:-/tmp}/vasbench.XXXXXX")"
trap 'rm -rf "$work"' EXIT

data="$work/data"
head -c $((size_mb * 1024 * 1024)) /dev/urandom > "$data"   # a whole number of 8-byte blocks
cat "$data" > /dev/null
record="$(od -An -tx1 -N32 /dev/urandom | tr -d ' \n')"       # IV, K1, K2, K3
iv="${record:0:16}"
keys="${record:16:48}"

# time_run <command...>: runs it; prints "<elapsed ms> <cpu ms>" (cpu = user + system).
time_run() {
  local TIMEFORMAT='%3R %3U %3S' measured
  measured=$( { time "$@" > /dev/null; } 2>&1 )
  awk '{ printf "%d %d", $1 * 1000, ($2 + $3) * 1000 }' <<< "$measured"
}
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", (b > 0) ? a / b : 0 }'; }
verdict() { awk -v r="$1" -v t="$2" 'BEGIN { print (r <= t) ? "within target" : "TARGET MISSED" }'; }

declare -A wall cpu
# measure <label> <command...>: one run, appended to the label's lists.
measure() {
  local label="$1" result
  shift
  result=$(time_run "$@")
  wall[$label]+="${result% *} "
  cpu[$label]+="${result#* } "
}

for ((i = 1; i <= runs; i++)); do
  measure engine3des "$call" crypt 5 "$record" "$data" "$work/engine.enc"
  measure openssl3des openssl enc -des-ede3-cbc -nopad -K "$keys" -iv "$iv" -in "$data" -out "$work/openssl.enc"
  measure enginemd5 "$call" digest "$data"
  measure md5sum md5sum "$data"
done

# The two sides must have produced the same ciphertext.
if ! cmp -s "$work/engine.enc" "$work/openssl.enc"; then
  echo "engine_bench: DesCrypto and openssl produced different ciphertexts" >&2
  exit 1
fi

# report <name> <engine label> <tool label> <tool name> <target>
report() {
  local ew ow ec oc rw rc
  ew=$(median ${wall[$2]}); ow=$(median ${wall[$3]})
  ec=$(median ${cpu[$2]}); oc=$(median ${cpu[$3]})
  rw=$(ratio "$ew" "$ow"); rc=$(ratio "$ec" "$oc")
  printf '%-9s engine %6s ms  %-12s %6s ms  ratio %s (target <= %s: %s);  cpu %s / %s ms, ratio %s\n' \
    "$1" "$ew" "$4" "$ow" "$rw" "$5" "$(verdict "$rw" "$5")" "$ec" "$oc" "$rc"
}
echo "file: ${size_mb} MB, ${runs} alternating runs each; medians of elapsed time (and of cpu time)"
report "3DES-CBC" engine3des openssl3des "openssl enc" 1.10
report "MD5" enginemd5 md5sum "md5sum" 1.20
for label in engine3des openssl3des enginemd5 md5sum; do
  echo "  elapsed ms, $label: ${wall[$label]}"
done
