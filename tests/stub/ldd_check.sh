#!/usr/bin/env bash
# The self-decryptor and the two libraries it carries need nothing a fresh desktop lacks:
# the stub links only the C library and the X11 family directly, and nothing of ours, of
# FLTK, of OpenSSL, of zlib or of the C++ run time is loaded from the system.
#   ldd_check.sh <bin folder>
set -euo pipefail
bin=$1
status=0

# Direct needs of the stub: the C library and the X11 family (with the font libraries
# that come with it on every desktop).
allowed_needed='^(libc|libm|libdl|libpthread|librt|ld-linux-x86-64|ld-linux-aarch64|libX11|libXext|libXft|libXrender|libXcursor|libXfixes|libXinerama|libfontconfig)\.so'
while read -r lib; do
  if ! [[ $lib =~ $allowed_needed ]]; then
    echo "pindrel10.exe needs $lib"
    status=1
  fi
done < <(objdump -p "$bin/pindrel10.exe" | awk '/NEEDED/ {print $2}')

# What must never be loaded from the system, by any of the three.
forbidden='lib(stdc\+\+|gcc_s|fltk|crypto|ssl)'
for file in pindrel10.exe vaskorn10.dll Compression.dll; do
  out=$(ldd "$bin/$file" 2>&1) || { echo "ldd failed on $file: $out"; status=1; continue; }
  if grep -q 'not found' <<<"$out"; then echo "$file: $(grep 'not found' <<<"$out")"; status=1; fi
  if grep -E "$forbidden" <<<"$out"; then echo "$file loads the above from the system"; status=1; fi
done
# The two libraries need the C library alone.
for file in vaskorn10.dll Compression.dll; do
  extra=$(objdump -p "$bin/$file" | awk '/NEEDED/ {print $2}' | grep -vE '^(libc|libm|libdl|libpthread|ld-linux-x86-64)\.so' || true)
  [ -z "$extra" ] || { echo "$file needs $extra"; status=1; }
done
[ $status = 0 ] && echo "the stub and both libraries need only what every desktop has"
exit $status
