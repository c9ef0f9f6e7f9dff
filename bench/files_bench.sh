#!/usr/bin/env bash
# sealvane on many files and on one large file, on two processors, against itself on one
# thread and against the reference tools; the two sides of each row alternate which runs
# first; medians of RUNS runs (default 5).
#   64 files of 1 MiB (half random, half text): create and extract, default threads
#     against --threads 1; target at least 1.7x faster
#   250 text files of about 1 KB: create against tar | gzip -6 | openssl enc -des-ede3-cbc
#     then md5sum, extract against openssl enc -d | gunzip | tar x; target at most 2.0x
#   one 64 MB file (half random, half text): extract against openssl enc -d | gunzip,
#     target at most 0.80x; create against gzip -6 | openssl enc then md5sum, at most 0.85x
#   our peak memory (/usr/bin/time -f %M): at most 32 MB + 8 MB per extra thread
# Prints one table with PASS or MISS on each row.
#
#   BUILD_DIR=build RUNS=5 bench/files_bench.sh
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/bench_lib.sh"
build="${BUILD_DIR:-$here/../build}"
sealvane="$build/bin/sealvane"
runs="${RUNS:-5}"

# Two processors: the first two, when the machine has more.
if [ "$(nproc)" -gt 2 ]; then
  exec taskset -c 0,1 "$0" "$@"
fi
procs=$(nproc)

for tool in gzip gunzip openssl md5sum tar awk cmp diff; do
  command -v "$tool" >/dev/null || { echo "missing tool: $tool" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "missing /usr/bin/time (scripts/deps.sh installs it)" >&2; exit 1; }
[ -x "$sealvane" ] || { echo "no $sealvane: build first (scripts/build.sh)" >&2; exit 1; }

help=$("$sealvane" --help 2>&1 || true)
has_threads=0
[[ $help == *--threads* ]] && has_threads=1
if [ "$has_threads" -eq 0 ]; then
  echo "NOTE: $sealvane has no --threads option: the rows against --threads 1 are not measured" >&2
fi
(( procs >= 2 )) || echo "NOTE: only $procs processor here: the threaded rows say little" >&2

bench_scratch
mkdir "$work/tmp" "$work/many" "$work/small"
export TMPDIR="$work/tmp"  # sealvane's work folder on the same file system as the data
pw="$work/pw"
printf 'bench pass phrase\n' > "$pw"

echo "writing the data..." >&2
mib=$((1024 * 1024))
for ((i = 0; i < 64; i++)); do
  if (( i % 2 )); then write_text "$mib" "$i" > "$work/many/text$i.txt"
  else head -c "$mib" /dev/urandom > "$work/many/random$i.bin"; fi
done
for ((i = 0; i < 250; i++)); do
  write_text $(( 900 + i * 37 % 250 )) "$i" > "$work/small/note$i.txt"
done
write_mixed $((64 * mib)) > "$work/big.bin"

# Each side is a function without arguments; ours note their peak memory in $work/mem.
# ours <command> [arguments...]: sealvane with the pass phrase file.
ours() { /usr/bin/time -f %M -o "$work/mem" "$sealvane" "$1" --passphrase-file "$pw" "${@:2}" </dev/null; }
enc() { openssl enc -des-ede3-cbc -pbkdf2 -pass "file:$pw" "$@"; }

many_create() { rm -f "$work/many.enc"; ours create "$work/many.enc" "$work/many"; }
many_create_one() { rm -f "$work/many1.enc"; ours create --threads 1 "$work/many1.enc" "$work/many"; }
many_extract() { rm -rf "$work/out"; ours extract --output "$work/out" "$work/many.enc"; }
many_extract_one() { rm -rf "$work/out"; ours extract --threads 1 --output "$work/out" "$work/many.enc"; }

small_create() { rm -f "$work/small.enc"; ours create "$work/small.enc" "$work/small"; }
small_create_ref() {
  tar cf - -C "$work" small | gzip -6 | enc -out "$work/small.ref"
  md5sum "$work/small.ref"
}
small_extract() { rm -rf "$work/out"; ours extract --output "$work/out" "$work/small.enc"; }
small_extract_ref() {
  rm -rf "$work/out.ref"; mkdir "$work/out.ref"
  enc -d -in "$work/small.ref" | gunzip | tar xf - -C "$work/out.ref"
}

big_create() { rm -f "$work/big.enc"; ours create "$work/big.enc" "$work/big.bin"; }
big_create_ref() {
  gzip -6 -c "$work/big.bin" | enc -out "$work/big.ref"
  md5sum "$work/big.ref"
}
big_extract() { rm -rf "$work/out"; ours extract --output "$work/out" "$work/big.enc"; }
big_extract_ref() { enc -d -in "$work/big.ref" | gunzip -c > "$work/big.ref.out"; }

# pair <run> <first> <second>: both functions measured, the order swapped on odd runs;
# a function named like ours (no _ref) has its peak memory noted.
pair() {
  local order=("$2" "$3") f
  (( $1 % 2 )) && order=("$3" "$2")
  for f in "${order[@]}"; do
    measure "$f" "$f"
    [[ $f == *_ref ]] || note_peak "$f"
  done
}
same_tree() { diff -r "$1" "$2" >/dev/null || { echo "$3 gave other contents" >&2; exit 1; }; }

echo "$runs runs on $procs processors, alternating" >&2
for ((i = 0; i < runs; i++)); do
  if (( has_threads )); then
    pair "$i" many_create many_create_one
    pair "$i" many_extract many_extract_one  # the last of the two is checked below
  else
    measure many_create many_create; note_peak many_create
    measure many_extract many_extract; note_peak many_extract
  fi
  same_tree "$work/many" "$work/out/many" "sealvane extract"
  pair "$i" small_create small_create_ref
  pair "$i" small_extract small_extract_ref
  same_tree "$work/small" "$work/out/small" "sealvane extract"
  same_tree "$work/small" "$work/out.ref/small" "the reference round trip"
  pair "$i" big_create big_create_ref
  pair "$i" big_extract big_extract_ref
  cmp -s "$work/big.bin" "$work/out/big.bin" || { echo "sealvane extract gave other bytes" >&2; exit 1; }
  cmp -s "$work/big.bin" "$work/big.ref.out" || { echo "the reference round trip gave other bytes" >&2; exit 1; }
  echo "run $((i + 1)) of $runs done" >&2
done

mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
pass_or_miss() { awk -v r="$1" -v t="$3" -v op="$2" 'BEGIN { ok = (op == ">=") ? (r >= t) : (r <= t); print ok ? "PASS" : "MISS" }'; }
format='%-46s %9s %9s %8s %11s  %-4s %8s\n'
# row <title> <ours> <other> <ratio of> <op> <target>: <ratio of> is "other/ours" (speed-up)
# or "ours/other" (time against the reference's).
row() {
  local r
  if [ "$4" = other/ours ]; then r=$(paired_ratio "$3" "$2"); else r=$(paired_ratio "$2" "$3"); fi
  printf "$format" "$1" "$(median ${wall[$2]})" "$(median ${wall[$3]})" "${r}x" "$5 $6x" \
    "$(pass_or_miss "$r" "$5" "$6")" "$(mb "${peak[$2]}")"
}
# lone_row <title> <ours>: a row with nothing to compare with.
lone_row() { printf "$format" "$1" "$(median ${wall[$2]})" n/a n/a n/a n/a "$(mb "${peak[$2]}")"; }
# memory_row <title> <limit MB> <ours...>: the largest peak of those runs against the limit.
memory_row() {
  local title="$1" limit="$2" kb=0 f
  shift 2
  for f; do (( peak[$f] > kb )) && kb=${peak[$f]}; done
  printf "$format" "$title" "$(mb "$kb")" "" "" "<= $limit MB" "$(pass_or_miss "$kb" "<=" $((limit * 1024)))" ""
}

echo
echo "sealvane on $procs processors; medians of $runs alternating runs; times in ms"
printf "$format" "" "ours" "other" "ratio" "target" "" "peak MB"
if (( has_threads )); then
  row "64 x 1 MiB create, --threads 1 / default" many_create many_create_one other/ours ">=" 1.70
  row "64 x 1 MiB extract, --threads 1 / default" many_extract many_extract_one other/ours ">=" 1.70
else
  lone_row "64 x 1 MiB create (no --threads to compare)" many_create
  lone_row "64 x 1 MiB extract (no --threads to compare)" many_extract
fi
row "250 x 1 KB create / tar|gzip|openssl;md5sum" small_create small_create_ref ours/other "<=" 2.00
row "250 x 1 KB extract / openssl -d|gunzip|tar" small_extract small_extract_ref ours/other "<=" 2.00
row "64 MB extract / openssl -d|gunzip" big_extract big_extract_ref ours/other "<=" 0.80
row "64 MB create / gzip -6|openssl;md5sum" big_create big_create_ref ours/other "<=" 0.85
# The default runs may take 8 MB more for each processor beyond the first.
memory_row "peak memory, default threads" $(( 32 + 8 * (procs - 1) )) \
  many_create many_extract small_create small_extract big_create big_extract
if (( has_threads )); then
  memory_row "peak memory, --threads 1" 32 many_create_one many_extract_one
else
  echo "NOTE: this sealvane has no --threads option; the 64 x 1 MiB rows compare nothing yet"
fi
for f in "${!wall[@]}"; do echo "  elapsed ms, $f: ${wall[$f]}"; done | sort >&2
