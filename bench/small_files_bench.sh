#!/usr/bin/env bash
# The cost of each file: sealvane on many small files against the archiving pipe
# (tar | gzip -6 | openssl enc -des-ede3-cbc, and back), with the peers' rows where they
# are installed (7z -p -mhe=on, tar | pigz | openssl), on two processors, all sides
# alternating which runs first; medians of RUNS runs (default 7).
#   250 x 1 KB, create and extract: target at most 1.2x the pipe
#   2,000 x 4 KB in one archive, create and extract: target at most 1.5x the pipe
#     (where this sealvane refuses that many files, 10 archives of 200 files instead, said so)
#   system calls per file (strace -f -c, when strace is installed): ours and the pipe's
# With BASE_BUILD_DIR set, a second sealvane (an older build) gets rows of its own beside
# ours, measured in the same alternating rounds: before and after in one run.
#
#   BUILD_DIR=build RUNS=7 [BASE_BUILD_DIR=../old/build] bench/small_files_bench.sh
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/bench_lib.sh"
build="${BUILD_DIR:-$here/../build}"
runs="${RUNS:-7}"

if [ "$(nproc)" -gt 2 ]; then
  exec taskset -c 0,1 "$0" "$@"
fi

for tool in gzip gunzip openssl tar awk diff; do
  command -v "$tool" >/dev/null || { echo "missing tool: $tool" >&2; exit 1; }
done
bench_programs "$build"

bench_scratch
mkdir "$work/tmp" "$work/small" "$work/many"
export TMPDIR="$work/tmp"  # sealvane's work folder on the same file system as the data
pw="$work/pw"
printf 'bench pass phrase\n' > "$pw"

echo "writing the data..." >&2
for ((i = 0; i < 250; i++)); do write_text $(( 900 + i * 37 % 250 )) "$i" > "$work/small/note$i.txt"; done
for ((i = 0; i < 2000; i++)); do write_text $(( 3800 + i * 53 % 600 )) "$((i + 1000))" > "$work/many/page$i.txt"; done

# Can this sealvane hold 2,000 files in one archive? Otherwise 10 archives of 200.
many_parts=1
if ! "${program[ours]}" create --passphrase-file "$pw" "$work/probe.enc" "$work/many" >/dev/null 2>&1; then
  many_parts=10
  echo "NOTE: ${program[ours]} refuses 2,000 files in one archive: 10 archives of 200 files instead" >&2
  for ((p = 0; p < 10; p++)); do
    mkdir -p "$work/parts/$p/many"
    for ((i = p * 200; i < (p + 1) * 200; i++)); do cp "$work/many/page$i.txt" "$work/parts/$p/many/"; done
  done
fi
rm -f "$work/probe.enc"

enc() { openssl enc -des-ede3-cbc -pbkdf2 -pass "file:$pw" "$@"; }

# <side>_<set>_create / _extract for the sets small and many; the pipes the same.
sealvane_create() {  # <program> <set> <archive prefix>
  local p
  if [ "$2" = many ] && (( many_parts > 1 )); then
    for ((p = 0; p < many_parts; p++)); do
      rm -f "$3.$p.enc"; "$1" create --passphrase-file "$pw" "$3.$p.enc" "$work/parts/$p/many" </dev/null
    done
  else
    rm -f "$3.enc"; "$1" create --passphrase-file "$pw" "$3.enc" "$work/$2" </dev/null
  fi
}
sealvane_extract() {  # <program> <set> <archive prefix> <output>
  local p
  rm -rf "$4"
  if [ "$2" = many ] && (( many_parts > 1 )); then
    for ((p = 0; p < many_parts; p++)); do
      "$1" extract --passphrase-file "$pw" --output "$4" "$3.$p.enc" </dev/null
    done
  else
    "$1" extract --passphrase-file "$pw" --output "$4" "$3.enc" </dev/null
  fi
}
pipe_create() { tar cf - -C "$work" "$1" | gzip -6 | enc -out "$work/$1.pipe"; }
pipe_extract() { rm -rf "$work/out.pipe"; mkdir "$work/out.pipe"; enc -d -in "$work/$1.pipe" | gunzip | tar xf - -C "$work/out.pipe"; }
pigz_create() { tar cf - -C "$work" "$1" | pigz -6 | enc -out "$work/$1.pigz"; }
pigz_extract() { rm -rf "$work/out.pigz"; mkdir "$work/out.pigz"; enc -d -in "$work/$1.pigz" | pigz -d | tar xf - -C "$work/out.pigz"; }
sevenz_create() { rm -f "$work/$1.7z"; (cd "$work" && 7z a -bd -p"$(head -n 1 "$pw")" -mhe=on "$1.7z" "$1" >/dev/null); }
sevenz_extract() { rm -rf "$work/out.7z"; 7z x -bd -p"$(head -n 1 "$pw")" -o"$work/out.7z" "$work/$1.7z" >/dev/null; }

ours_small_create() { sealvane_create "${program[ours]}" small "$work/ours.small"; }
ours_small_extract() { sealvane_extract "${program[ours]}" small "$work/ours.small" "$work/out.ours"; }
ours_many_create() { sealvane_create "${program[ours]}" many "$work/ours.many"; }
ours_many_extract() { sealvane_extract "${program[ours]}" many "$work/ours.many" "$work/out.ours"; }
base_small_create() { sealvane_create "${program[base]}" small "$work/base.small"; }
base_small_extract() { sealvane_extract "${program[base]}" small "$work/base.small" "$work/out.base"; }
base_many_create() { sealvane_create "${program[base]}" many "$work/base.many"; }
base_many_extract() { sealvane_extract "${program[base]}" many "$work/base.many" "$work/out.base"; }
for set in small many; do
  for tool in pipe pigz sevenz; do
    eval "${tool}_${set}_create() { ${tool}_create $set; }"
    eval "${tool}_${set}_extract() { ${tool}_extract $set; }"
  done
done

sides=(ours pipe)
[ -n "${program[base]:-}" ] && sides+=(base)
(( has_pigz )) && sides+=(pigz)
(( has_7z )) && sides+=(sevenz)

same_tree() { diff -r "$1" "$2" >/dev/null || { echo "$3 gave other contents" >&2; exit 1; }; }

echo "$runs runs, sides alternating: ${sides[*]}" >&2
for ((i = 0; i < runs; i++)); do
  order=("${sides[@]}")
  (( i % 2 )) && order=($(printf '%s\n' "${sides[@]}" | tac))
  for set in small many; do
    for step in create extract; do
      for side in "${order[@]}"; do measure "${side}_${set}_${step}" "${side}_${set}_${step}"; done
    done
    same_tree "$work/$set" "$work/out.ours/$set" "sealvane extract"
    same_tree "$work/$set" "$work/out.pipe/$set" "the pipe"
  done
  echo "run $((i + 1)) of $runs done" >&2
done

pass_or_miss() { awk -v r="$1" -v t="$2" 'BEGIN { print (r <= t) ? "PASS" : "MISS" }'; }
format='%-34s %-8s %-18s %8s  %-8s %s\n'
name_of() { case "$1" in ours) echo sealvane ;; base) echo "sealvane (base)" ;; pipe) echo "tar|gzip|openssl" ;;
                         pigz) echo "tar|pigz|openssl" ;; sevenz) echo "7z -mhe=on" ;; esac; }

echo
echo "times in ms, medians of $runs alternating runs on $(nproc) processors; ratio = side / tar|gzip|openssl"
printf "$format" "case" "target" "side" "ms" "ratio" ""
for set in small many; do
  if [ "$set" = small ]; then title="250 x 1 KB"; target=1.2
  else title="2,000 x 4 KB"; target=1.5; (( many_parts > 1 )) && title="2,000 x 4 KB (10 archives)"; fi
  for step in create extract; do
    for side in "${sides[@]}"; do
      r=$(paired_ratio "${side}_${set}_${step}" "pipe_${set}_${step}")
      verdict=""
      [ "$side" = ours ] && verdict=$(pass_or_miss "$r" "$target")
      printf "$format" "$title $step" "<= ${target}x" "$(name_of "$side")" "$(median ${wall[${side}_${set}_${step}]})" "${r}x" "$verdict"
    done
  done
done

# System calls per file: a run on all 250 small files less a run on one, over 249.
if command -v strace >/dev/null; then
  mkdir -p "$work/one/small"
  cp "$work/small/note0.txt" "$work/one/small/"
  calls() { strace -f -c -o "$work/strace" "$@" >/dev/null 2>&1; awk '$NF == "total" { print $4 }' "$work/strace"; }
  per_file() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.0f", (a - b) / 249 }'; }
  echo
  echo "system calls per file (strace -f -c; 250 files less one file, over 249)"
  for side in ours ${program[base]:+base}; do
    p="${program[$side]}"
    c250=$(rm -f "$work/c.enc"; calls "$p" create --passphrase-file "$pw" "$work/c.enc" "$work/small")
    x250=$(rm -rf "$work/x"; calls "$p" extract --passphrase-file "$pw" --output "$work/x" "$work/c.enc")
    c1=$(rm -f "$work/c1.enc"; calls "$p" create --passphrase-file "$pw" "$work/c1.enc" "$work/one/small")
    x1=$(rm -rf "$work/x"; calls "$p" extract --passphrase-file "$pw" --output "$work/x" "$work/c1.enc")
    printf '  %-18s create %4s  extract %4s\n' "$(name_of "$side")" "$(per_file "$c250" "$c1")" "$(per_file "$x250" "$x1")"
  done
  c250=$(calls bash -c "tar cf - -C '$work' small | gzip -6 | openssl enc -des-ede3-cbc -pbkdf2 -pass 'file:$pw' -out '$work/s.pipe'")
  c1=$(calls bash -c "tar cf - -C '$work/one' small | gzip -6 | openssl enc -des-ede3-cbc -pbkdf2 -pass 'file:$pw' -out '$work/s1.pipe'")
  x250=$(rm -rf "$work/x"; mkdir "$work/x"; calls bash -c "openssl enc -d -des-ede3-cbc -pbkdf2 -pass 'file:$pw' -in '$work/s.pipe' | gunzip | tar xf - -C '$work/x'")
  x1=$(rm -rf "$work/x"; mkdir "$work/x"; calls bash -c "openssl enc -d -des-ede3-cbc -pbkdf2 -pass 'file:$pw' -in '$work/s1.pipe' | gunzip | tar xf - -C '$work/x'")
  printf '  %-18s create %4s  extract %4s\n' "$(name_of pipe)" "$(per_file "$c250" "$c1")" "$(per_file "$x250" "$x1")"
fi
for f in "${!wall[@]}"; do echo "  elapsed ms, $f: ${wall[$f]}"; done | sort >&2
