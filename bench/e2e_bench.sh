#!/usr/bin/env bash
# End-to-end benchmark of sealvane against the reference tools, in one run, alternating:
#   create:  sealvane create (3DES, compressed)  vs  gzip -6 | openssl enc -des-ede3-cbc; md5sum
#   extract: sealvane extract                    vs  openssl enc -d | gunzip
# on one file, half random bytes and half text. Prints the median time ratios (ours /
# reference) and our peak memory (/usr/bin/time -f %M). Targets: ratio <= 1.15, peak
# <= 32 MB whatever the file size.
#
#   BUILD_DIR=build bench/e2e_bench.sh        # RUNS (default 5), SIZE_MB (default 64)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/bench/bench_lib.sh"
build="${BUILD_DIR:-$root/build}"
sealvane="$build/bin/sealvane"
runs="${RUNS:-5}"
size_mb="${SIZE_MB:-64}"

for tool in gzip gunzip openssl md5sum awk cmp; do
  command -v "$tool" >/dev/null || { echo "missing tool: $tool" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "missing /usr/bin/time (scripts/deps.sh installs it)" >&2; exit 1; }
[ -x "$sealvane" ] || { echo "no $sealvane: build first (scripts/build.sh)" >&2; exit 1; }

bench_scratch
mkdir "$work/tmp"
export TMPDIR="$work/tmp"  # sealvane's work folder on the same file system as the data

write_mixed $(( size_mb * 1024 * 1024 )) > "$work/data.bin"
printf 'bench pass phrase\n' > "$work/pw"
key=$(openssl rand -hex 24)
iv=$(openssl rand -hex 8)

now() { date +%s%N; }
# Seconds, with 3 decimals, between two now() values.
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", (b - a) / 1e9 }'; }

declare -a create_ratio extract_ratio create_ours create_ref extract_ours extract_ref
peak_kb=0

ours_create() {
  rm -f "$work/ours.enc"
  /usr/bin/time -f %M -o "$work/mem" "$sealvane" create --passphrase-file "$work/pw" \
    "$work/ours.enc" "$work/data.bin" </dev/null
}
ref_create() {
  gzip -6 -c "$work/data.bin" | openssl enc -des-ede3-cbc -K "$key" -iv "$iv" -out "$work/ref.enc"
  md5sum "$work/ref.enc" >/dev/null
}
ours_extract() {
  rm -rf "$work/out"
  /usr/bin/time -f %M -o "$work/mem" "$sealvane" extract --passphrase-file "$work/pw" \
    --output "$work/out" "$work/ours.enc" </dev/null
}
ref_extract() {
  openssl enc -d -des-ede3-cbc -K "$key" -iv "$iv" -in "$work/ref.enc" | gunzip -c > "$work/ref.out"
}
# Our runs are timed in a subshell: their peak is read back here, after each.
note_peak() {
  local kb
  kb=$(tail -n 1 "$work/mem")
  [ "$kb" -gt "$peak_kb" ] && peak_kb=$kb
  return 0
}
# Runs one function and prints its wall time in seconds.
timed() { local a b; a=$(now); "$1"; b=$(now); seconds "$a" "$b"; }

echo "data: $size_mb MB (half random, half text); $runs runs, alternating" >&2
for ((i = 0; i < runs; i++)); do
  if (( i % 2 == 0 )); then
    r=$(timed ref_create); o=$(timed ours_create); note_peak
    r2=$(timed ref_extract); o2=$(timed ours_extract); note_peak
  else
    o=$(timed ours_create); note_peak; r=$(timed ref_create)
    o2=$(timed ours_extract); note_peak; r2=$(timed ref_extract)
  fi
  cmp -s "$work/out/data.bin" "$work/data.bin" || { echo "sealvane extract gave other bytes" >&2; exit 1; }
  cmp -s "$work/ref.out" "$work/data.bin" || { echo "reference round trip gave other bytes" >&2; exit 1; }
  create_ours+=("$o"); create_ref+=("$r"); extract_ours+=("$o2"); extract_ref+=("$r2")
  create_ratio+=("$(awk -v a="$o" -v b="$r" 'BEGIN { printf "%.3f", a / b }')")
  extract_ratio+=("$(awk -v a="$o2" -v b="$r2" 'BEGIN { printf "%.3f", a / b }')")
  echo "run $((i + 1)): create ours ${o}s ref ${r}s; extract ours ${o2}s ref ${r2}s" >&2
done

echo "create:  median ours $(median "${create_ours[@]}")s, reference $(median "${create_ref[@]}")s, median ratio $(median "${create_ratio[@]}") (target <= 1.15)"
echo "extract: median ours $(median "${extract_ours[@]}")s, reference $(median "${extract_ref[@]}")s, median ratio $(median "${extract_ratio[@]}") (target <= 1.15)"
echo "peak memory of sealvane: $(awk -v k="$peak_kb" 'BEGIN { printf "%.1f", k / 1024 }') MB (target <= 32 MB)"
echo "archive sizes: ours $(stat -c %s "$work/ours.enc") bytes, reference $(stat -c %s "$work/ref.enc") bytes"
