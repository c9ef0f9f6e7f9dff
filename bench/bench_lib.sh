# Helpers shared by the bench/ scripts. Source it:  . "$(dirname "$0")/bench_lib.sh"

# bench_scratch: a fresh folder under $TMPDIR in $work, removed when the script exits.
bench_scratch() {
  work="$(mktemp -d "${TMPDIR:-/tmp}/sealvane-bench.XXXXXX")"
  trap 'rm -rf "$work"' EXIT
}

# bench_programs <build folder>: program[ours] (and program[base] with BASE_BUILD_DIR), each
# checked to be built, and has_7z / has_pigz for the peers' rows.
bench_programs() {
  declare -gA program=([ours]="$1/bin/sealvane")
  [ -n "${BASE_BUILD_DIR:-}" ] && program[base]="$BASE_BUILD_DIR/bin/sealvane"
  local side
  for side in "${!program[@]}"; do
    [ -x "${program[$side]}" ] || { echo "no ${program[$side]}: build first" >&2; exit 1; }
  done
  has_7z=0; command -v 7z >/dev/null && has_7z=1
  has_pigz=0; command -v pigz >/dev/null && has_pigz=1
  return 0
}

# note_peak <label>: the peak memory in $work/mem (the last line /usr/bin/time -f %M wrote)
# kept in peak[label] when it is the largest yet.
declare -A peak
note_peak() {
  local kb
  kb=$(tail -n 1 "$work/mem")
  (( kb > ${peak[$1]:-0} )) && peak[$1]=$kb
  return 0
}

# time_run <command...>: runs it, its output dropped (its errors still shown); prints
# "<elapsed ms> <cpu ms>" (cpu = user + system).
time_run() {
  local TIMEFORMAT='%3R %3U %3S' measured
  measured=$( { time "$@" > /dev/null 2>&3; } 3>&2 2>&1 )
  awk '{ printf "%d %d", $1 * 1000, ($2 + $3) * 1000 }' <<< "$measured"
}

# measure <label> <command...>: one run, its times appended to wall[label] and cpu[label].
declare -A wall cpu
measure() {
  local label="$1" result
  shift
  result=$(time_run "$@")
  wall[$label]+="${result% *} "
  cpu[$label]+="${result#* } "
}

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", (b > 0) ? a / b : 0 }'; }
# paired_ratio <numerator> <denominator>: the median over the runs of the runs' ratios, from
# the caller's associative array wall (name -> the runs' times, space-separated).
paired_ratio() {
  local -a a b r=()
  read -ra a <<< "${wall[$1]}"
  read -ra b <<< "${wall[$2]}"
  for ((k = 0; k < ${#a[@]}; k++)); do r+=("$(ratio "${a[k]}" "${b[k]}")"); done
  median "${r[@]}"
}

# write_text <bytes> [seed]: that many bytes of text lines (words from a fixed vocabulary,
# and numbers) on stdout, the same for the same seed.
write_text() {
  awk -v bytes="$1" -v seed="${2:-7}" 'BEGIN {
    srand(seed);
    n = split("the of and to in is was that for on with as by at from archive file pass phrase " \
              "encrypted folder compressed report docs quarter summary budget meeting notes table " \
              "value result system user list window option extract create verify open close", w, " ");
    total = 0;
    while (total < bytes) {
      line = "";
      for (i = 0; i < 12; i++) line = line w[int(rand() * n) + 1] " ";
      line = line int(rand() * 100000) "\n";
      if (total + length(line) > bytes) line = substr(line, 1, bytes - total);
      printf "%s", line; total += length(line);
    }
  }'
}

# write_mixed <bytes>: half random bytes, then half text, on stdout.
write_mixed() {
  local half=$(( $1 / 2 ))
  head -c "$half" /dev/urandom
  write_text $(( $1 - half ))
}
