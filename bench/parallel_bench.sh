#!/usr/bin/env bash
# Times the multi-threaded paths of the two libraries against the reference tools, on one
# file half random, half text, with runs alternating between the sides:
#   DesCrypto decrypting 3DES-CBC (code 6)  vs  openssl enc -d -des-ede3-cbc -nopad
#   DllCallCompress                          vs  gzip -6
# Prints medians of elapsed and cpu time, the ratios, the compressed sizes and the peak
# memory of our side (/usr/bin/time -f %M when present).
# Usage: bench/parallel_bench.sh [size_mb (default 64)] [runs (default 5)]
# BUILD_DIR names the build folder (default: build/); it must hold bin/engine-call and
# bin/Compression.dll.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/bench/bench_lib.sh"
build="${BUILD_DIR:-$root/build}"
size_mb="${1:-64}"
runs="${2:-5}"
call="$build/bin/engine-call"
component="$build/bin/Compression.dll"
for needed in "$call" "$component"; do
  [ -e "$needed" ] || { echo "parallel_bench: $needed not found; build first" >&2; exit 2; }
done

bench_scratch
mkdir "$work/out"

# Half random bytes, half text lines; a whole number of 8-byte blocks.
data="$work/data.bin"
half=$((size_mb * 1024 * 1024 / 2))
{
  head -c "$half" /dev/urandom
  { yes "line of text: the session key protects every file of the archive with its owner" || true; } | head -c "$half"
} > "$data"
record="$(od -An -tx1 -N32 /dev/urandom | tr -d ' \n')"  # IV, K1, K2, K3
iv="${record:0:16}"
keys="${record:16:48}"

# DllCallCompress from a small loader that times the call itself (loading included, the
# interpreter's start left out); prints "<elapsed ms> <cpu ms>".
compress_with_component() {
  python3 - "$component" "$1" "$2" <<'PY'
import ctypes, os, sys, time
start, cpu = time.monotonic(), os.times()
lib = ctypes.CDLL(sys.argv[1])
result = lib.DllCallCompress(sys.argv[2].encode(), sys.argv[3].encode(), 0)
end = os.times()
used = (end.user - cpu.user) + (end.system - cpu.system)
print("%d %d" % ((time.monotonic() - start) * 1000, used * 1000))
sys.exit(0 if result == 0 else 1)
PY
}

peak_kb() {
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -f %M "$@" 2>&1 > /dev/null | tail -n 1
  else
    echo "n/a"
  fi
}

cat "$data" > /dev/null
for ((i = 1; i <= runs; i++)); do
  measure enginedec "$call" crypt 6 "$record" "$data" "$work/engine.dec"
  measure openssldec openssl enc -d -des-ede3-cbc -nopad -K "$keys" -iv "$iv" -in "$data" -out "$work/openssl.dec"
  result=$(compress_with_component "$data" "$work/out/")
  wall[compress]+="${result% *} "
  cpu[compress]+="${result#* } "
  measure gzip6 sh -c 'gzip -6 -c "$1" > "$2"' sh "$data" "$work/gzip6.gz"
done

if ! cmp -s "$work/engine.dec" "$work/openssl.dec"; then
  echo "parallel_bench: DesCrypto and openssl decrypted differently" >&2
  exit 1
fi
if ! gzip -d -c "$work/out/data.bin.gz" | cmp -s - "$data"; then
  echo "parallel_bench: gzip -d does not give back the input" >&2
  exit 1
fi

report() {
  local ew ow ec oc
  ew=$(median ${wall[$2]}); ow=$(median ${wall[$3]})
  ec=$(median ${cpu[$2]}); oc=$(median ${cpu[$3]})
  printf '%-14s ours %6s ms  %-16s %6s ms  ratio %s;  cpu %s / %s ms\n' \
    "$1" "$ew" "$4" "$ow" "$(ratio "$ew" "$ow")" "$ec" "$oc"
}
echo "file: ${size_mb} MB (half random, half text), ${runs} alternating runs; medians; $(nproc) processors"
report "3DES decrypt" enginedec openssldec "openssl enc -d"
report "compress" compress gzip6 "gzip -6"
ours=$(stat -c %s "$work/out/data.bin.gz"); theirs=$(stat -c %s "$work/gzip6.gz")
echo "  (our compress time is the call's own, measured inside its loader; gzip's is its whole process)"
echo "compressed size: ours $ours, gzip -6 $theirs, ratio $(ratio "$ours" "$theirs")"
echo "peak memory (KB): decrypt $(peak_kb "$call" crypt 6 "$record" "$data" "$work/engine.dec")," \
     "compress $(peak_kb python3 -c "import ctypes,sys; ctypes.CDLL('$component').DllCallCompress(b'$data', b'$work/out/', 0)")," \
     "python loader alone $(peak_kb python3 -c 'import ctypes')"
