#!/usr/bin/env bash
# Times the crypto engine against the reference tools on one file, in one run:
#   DesCrypto three-key 3DES-CBC  vs  openssl enc -des-ede3-cbc -nopad
#   digestFile                     vs  md5sum
# Runs alternate between the two sides; prints the medians and the ratios.
# Usage: bench/engine_bench.sh [size_mb (default 64)] [runs (default 5)]
# BUILD_DIR names the build folder (default: build/); it must hold bin/engine-call.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/bench/bench_lib.sh"
build="${BUILD_DIR:-$root/build}"
size_mb="${1:-64}"
runs="${2:-5}"
call="$build/bin/engine-call"
[ -x "$call" ] || { echo "engine_bench: $call not found; build first (scripts/build.sh)" >&2; exit 2; }

bench_scratch

data="$work/data"
head -c $((size_mb * 1024 * 1024)) /dev/urandom > "$data"   # a whole number of 8-byte blocks
cat "$data" > /dev/null
record="$(od -An -tx1 -N32 /dev/urandom | tr -d ' \n')"       # IV, K1, K2, K3
iv="${record:0:16}"
keys="${record:16:48}"

verdict() { awk -v r="$1" -v t="$2" 'BEGIN { print (r <= t) ? "within target" : "TARGET MISSED" }'; }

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
