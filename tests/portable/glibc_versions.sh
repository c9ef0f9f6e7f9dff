#!/usr/bin/env bash
# The self-decryptor and the two libraries it carries ask the C library for no symbol
# version newer than the oldest glibc a self-decrypting file must start on.
#   glibc_versions.sh <bin folder> <oldest glibc, e.g. 2.31> [<reason the check is skipped>]
# Exits 77 (skipped) with the reason when the build could not make them portable.
set -euo pipefail
bin=$1 oldest=$2 skipped=${3:-}
if [ -n "$skipped" ]; then
  echo "SKIPPED: built for this system only: $skipped"
  exit 77
fi

status=0
for file in pindrel10.exe vaskorn10.dll Compression.dll; do
  [ -f "$bin/$file" ] || { echo "$file is missing from $bin"; status=1; continue; }
  # objdump -T lists each dynamic symbol with its version, e.g. "(GLIBC_2.34) __libc_start_main".
  versions=$(objdump -T "$bin/$file" | grep -oE 'GLIBC_[0-9]+(\.[0-9]+)+' | sort -u -V)
  [ -n "$versions" ] || { echo "$file: objdump -T shows no glibc symbol version at all"; status=1; continue; }
  newest=$(sed 's/^GLIBC_//' <<<"$versions" | tail -1)
  if [ "$(printf '%s\n%s\n' "$oldest" "$newest" | sort -V | tail -1)" != "$oldest" ]; then
    echo "$file needs glibc $newest, newer than $oldest:"
    objdump -T "$bin/$file" | grep -E 'GLIBC_[0-9.]+' | while read -r line; do
      v=$(grep -oE 'GLIBC_[0-9]+(\.[0-9]+)+' <<<"$line" | sed 's/^GLIBC_//')
      [ "$(printf '%s\n%s\n' "$oldest" "$v" | sort -V | tail -1)" = "$oldest" ] || echo "  $line"
    done
    status=1
  else
    echo "$file: newest glibc symbol version $newest"
  fi
done
exit $status
