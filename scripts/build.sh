#!/usr/bin/env bash
# Configures (once) and builds everything into build/ (deliverables in build/bin/).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
"$root/scripts/deps.sh"
# The Debian 11 root in which the self-decryptor and its two libraries are built (made once
# and kept in the cache folder). Where it cannot be made, the reason is printed and those
# three are built for this system only.
if portable=$("$root/scripts/portable-root.sh"); then portable="in the Debian 11 root $portable"
else portable="for this system only"; fi
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >&2
elif [ "$portable" != "$(cat "$build/portable-root.state" 2>/dev/null)" ]; then
  cmake "$build" >&2   # the root came or went since the last configuration
fi
printf '%s\n' "$portable" > "$build/portable-root.state"
echo "pindrel10.exe, vaskorn10.dll, Compression.dll: built $portable" >&2
cmake --build "$build" >&2
