#!/usr/bin/env bash
# Large files and a folder of middle-sized ones, on two processors, sides alternating which
# runs first; medians of RUNS runs (default 5), ratios paired run by run:
#   64 MB random, create (3DES, compressed) against one processor's
#     openssl enc -des-ede3-cbc on the same stored bytes (gzip -6 of the file): <= 1.25x
#   64 MB text, extract against openssl enc -d | gunzip: <= 0.6x
#   64 x 1 MiB (half random, half text), create and extract, default against
#     taskset -c 0 ... --threads 1: >= 1.8x faster
#   peak memory (/usr/bin/time -f %M): <= 32 MB + 8 MB per extra processor
# The peers (7z -p -mhe=on, tar | pigz | openssl) get rows where they are installed. With
# BASE_BUILD_DIR set, an older sealvane gets rows of its own in the same rounds.
#
#   BUILD_DIR=build RUNS=5 [BASE_BUILD_DIR=/tmp/old/build] bench/large_files_bench.sh
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/bench_lib.sh"
build="${BUILD_DIR:-$here/../build}"
runs="${RUNS:-5}"

if [ "$(nproc)" -gt 2 ]; then
  exec taskset -c 0,1 "$0" "$@"
fi
procs=$(nproc)

for tool in gzip gunzip openssl taskset awk cmp diff; do
  command -v "$tool" >/dev/null || { echo "missing tool: $tool" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "missing /usr/bin/time (scripts/deps.sh installs it)" >&2; exit 1; }
bench_programs "$build"

bench_scratch
mkdir "$work/tmp" "$work/folder"
export TMPDIR="$work/tmp"  # sealvane's work folder on the same file system as the data
pw="$work/pw"
printf 'bench pass phrase\n' > "$pw"
mib=$((1024 * 1024))

echo "writing the data..." >&2
head -c $((64 * mib)) /dev/urandom > "$work/random.bin"
write_text $((64 * mib)) 11 > "$work/text.txt"
for ((i = 0; i < 64; i++)); do
  if (( i % 2 )); then write_text "$mib" "$i" > "$work/folder/text$i.txt"
  else head -c "$mib" /dev/urandom > "$work/folder/random$i.bin"; fi
done
gzip -6 -c "$work/random.bin" > "$work/random.stored"  # the bytes an archive stores for it
key=$(openssl rand -hex 24)
iv=$(openssl rand -hex 8)
openssl enc -des-ede3-cbc -K "$key" -iv "$iv" -in <(gzip -6 -c "$work/text.txt") -out "$work/text.ref"

# Ours note their peak memory in $work/mem.
run() { /usr/bin/time -f %M -o "$work/mem" "$@" </dev/null; }
for side in "${!program[@]}"; do
  p="${program[$side]}"
  eval "${side}_random_create() { rm -f '$work/$side.random.enc'; run '$p' create --passphrase-file '$pw' '$work/$side.random.enc' '$work/random.bin'; }"
  eval "${side}_text_extract() { rm -rf '$work/out.$side'; run '$p' extract --passphrase-file '$pw' --output '$work/out.$side' '$work/$side.text.enc'; }"
  eval "${side}_folder_create() { rm -f '$work/$side.folder.enc'; run '$p' create --passphrase-file '$pw' '$work/$side.folder.enc' '$work/folder'; }"
  eval "${side}_folder_create_one() { rm -f '$work/$side.folder1.enc'; run taskset -c 0 '$p' create --threads 1 --passphrase-file '$pw' '$work/$side.folder1.enc' '$work/folder'; }"
  eval "${side}_folder_extract() { rm -rf '$work/fout.$side'; run '$p' extract --passphrase-file '$pw' --output '$work/fout.$side' '$work/$side.folder.enc'; }"
  eval "${side}_folder_extract_one() { rm -rf '$work/fout1.$side'; run taskset -c 0 '$p' extract --threads 1 --passphrase-file '$pw' --output '$work/fout1.$side' '$work/$side.folder.enc'; }"
  "$p" create --passphrase-file "$pw" "$work/$side.text.enc" "$work/text.txt" </dev/null >/dev/null
done
ref_random_create() { taskset -c 0 openssl enc -des-ede3-cbc -K "$key" -iv "$iv" -in "$work/random.stored" -out "$work/random.ref"; }
ref_text_extract() { openssl enc -d -des-ede3-cbc -K "$key" -iv "$iv" -in "$work/text.ref" | gunzip -c > "$work/text.ref.out"; }
pigz_random_create() { pigz -6 -c "$work/random.bin" | openssl enc -des-ede3-cbc -K "$key" -iv "$iv" -out "$work/random.pigz"; }
pigz_text_extract() { openssl enc -d -des-ede3-cbc -K "$key" -iv "$iv" -in "$work/text.ref" | pigz -d -c > "$work/text.pigz.out"; }
sevenz_random_create() { rm -f "$work/random.7z"; 7z a -bd -p"$(head -n 1 "$pw")" -mhe=on "$work/random.7z" "$work/random.bin" >/dev/null; }
sevenz_text_extract() { rm -rf "$work/out.7z"; 7z x -bd -p"$(head -n 1 "$pw")" -o"$work/out.7z" "$work/text.7z" >/dev/null; }
(( has_7z )) && 7z a -bd -p"$(head -n 1 "$pw")" -mhe=on "$work/text.7z" "$work/text.txt" >/dev/null

sealvanes=(ours)
[ -n "${program[base]:-}" ] && sealvanes+=(base)
peers=(ref)
(( has_pigz )) && peers+=(pigz)
(( has_7z )) && peers+=(sevenz)
# One round: every function of a row, the order reversed on odd rounds.
round_of() {
  local i="$1" f
  shift
  local order=("$@")
  (( i % 2 )) && order=($(printf '%s\n' "$@" | tac))
  for f in "${order[@]}"; do
    measure "$f" "$f"
    [[ $f == ours_* || $f == base_* ]] && note_peak "$f"
  done
  return 0
}
same_tree() { diff -r "$1" "$2" >/dev/null || { echo "$3 gave other contents" >&2; exit 1; }; }

echo "$runs runs on $procs processors, alternating" >&2
for ((i = 0; i < runs; i++)); do
  fs=(); for s in "${sealvanes[@]}" "${peers[@]}"; do fs+=("${s}_random_create"); done; round_of "$i" "${fs[@]}"
  fs=(); for s in "${sealvanes[@]}" "${peers[@]}"; do fs+=("${s}_text_extract"); done; round_of "$i" "${fs[@]}"
  for s in "${sealvanes[@]}"; do
    cmp -s "$work/text.txt" "$work/out.$s/text.txt" || { echo "$s extract gave other bytes" >&2; exit 1; }
  done
  cmp -s "$work/text.txt" "$work/text.ref.out" || { echo "the reference round trip gave other bytes" >&2; exit 1; }
  fs=(); for s in "${sealvanes[@]}"; do fs+=("${s}_folder_create" "${s}_folder_create_one"); done; round_of "$i" "${fs[@]}"
  fs=(); for s in "${sealvanes[@]}"; do fs+=("${s}_folder_extract" "${s}_folder_extract_one"); done; round_of "$i" "${fs[@]}"
  for s in "${sealvanes[@]}"; do
    same_tree "$work/folder" "$work/fout.$s/folder" "$s extract"
    same_tree "$work/folder" "$work/fout1.$s/folder" "$s extract --threads 1"
  done
  echo "run $((i + 1)) of $runs done" >&2
done

mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
pass_or_miss() { awk -v r="$1" -v t="$3" -v op="$2" 'BEGIN { ok = (op == ">=") ? (r >= t) : (r <= t); print ok ? "PASS" : "MISS" }'; }
name_of() { case "$1" in ours) echo sealvane ;; base) echo "sealvane (base)" ;; ref) echo "openssl (gunzip)" ;;
                         pigz) echo "pigz|openssl" ;; sevenz) echo "7z -mhe=on" ;; esac; }
format='%-44s %-18s %8s %8s  %-9s %-4s %7s\n'
# row <title> <side> <numerator> <denominator> <op> <target>
row() {
  local r verdict=""
  r=$(paired_ratio "$3" "$4")
  [[ $2 == ours ]] && verdict=$(pass_or_miss "$r" "$5" "$6")
  local p="${peak[$3]:-}"
  printf "$format" "$1" "$(name_of "$2")" "$(median ${wall[$3]})" "${r}x" "$5 $6x" "$verdict" "${p:+$(mb "$p")}"
}

echo
echo "times in ms, medians of $runs alternating runs on $procs processors; ratios paired per run"
printf "$format" "case" "side" "ms" "ratio" "target" "" "peak MB"
for s in "${sealvanes[@]}" "${peers[@]}"; do
  [ "$s" = ref ] && { printf "$format" "64 MB random create" "taskset -c 0 openssl" "$(median ${wall[ref_random_create]})" "" "" "" ""; continue; }
  row "64 MB random create / 1-cpu openssl stored" "$s" "${s}_random_create" ref_random_create "<=" 1.25
done
for s in "${sealvanes[@]}" "${peers[@]}"; do
  [ "$s" = ref ] && { printf "$format" "64 MB text extract" "openssl -d|gunzip" "$(median ${wall[ref_text_extract]})" "" "" "" ""; continue; }
  row "64 MB text extract / openssl -d|gunzip" "$s" "${s}_text_extract" ref_text_extract "<=" 0.6
done
for s in "${sealvanes[@]}"; do
  row "64 x 1 MiB create, 1 cpu --threads 1 / default" "$s" "${s}_folder_create_one" "${s}_folder_create" ">=" 1.8
  row "64 x 1 MiB extract, 1 cpu --threads 1 / default" "$s" "${s}_folder_extract_one" "${s}_folder_extract" ">=" 1.8
done
limit=$(( 32 + 8 * (procs - 1) ))
kb=0
for f in ours_random_create ours_text_extract ours_folder_create ours_folder_extract; do
  (( ${peak[$f]:-0} > kb )) && kb=${peak[$f]}
done
printf "$format" "peak memory, default threads" sealvane "" "" "<= $limit MB" "$(pass_or_miss "$kb" "<=" $((limit * 1024)))" "$(mb "$kb")"
(( has_pigz )) || echo "(pigz not installed: no tar|pigz|openssl rows)"
(( has_7z )) || echo "(7z not installed: no 7z rows)"
for f in "${!wall[@]}"; do echo "  elapsed ms, $f: ${wall[$f]}"; done | sort >&2
