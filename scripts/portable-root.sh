#!/usr/bin/env bash
# Makes (once) the Debian 11 root in which the self-decryptor and the two libraries it
# carries are built, so that a self-decrypting file starts on glibc 2.31 and later.
#   portable-root.sh [--check]
# Prints the root's path and exits 0 when the root is ready. Exits 3 with the reason on
# standard error when it cannot be made here (no root rights, no debootstrap, no Debian 11
# at the machine's package source); the build then keeps the programs of this system.
# --check only tells whether the root is ready, never making it.
# The root lives in SEALVANE_PORTABLE_ROOT, by default in the user's cache folder, outside
# any work tree, and is made again only when the package list below changes.
set -euo pipefail

cache=${XDG_CACHE_HOME:-${HOME:+$HOME/.cache}}
root=${SEALVANE_PORTABLE_ROOT:-${cache:-/var/cache}/quorvel-sealvane/debian11-amd64}
suite=bullseye

# What the build in the root needs, and what the self-decryptor needs to run there.
packages=(
  g++ make ninja-build pkg-config cmake
  zlib1g-dev libpng-dev libjpeg-dev
  libfltk1.3-dev libx11-dev libxext-dev libxft-dev libxinerama-dev libxcursor-dev
  libxrender-dev libxfixes-dev libfontconfig1-dev
  librsvg2-bin fonts-dejavu-core
)
recipe="1 ${suite} ${packages[*]}"
marker=$root/.sealvane-root

cannot() { echo "portable build skipped: $*" >&2; exit 3; }

ready() { [ -f "$marker" ] && [ "$(cat "$marker")" = "$recipe" ]; }
# A root is of use only where this process may enter it (private mounts and chroot).
usable() {
  local why
  why=$("$(dirname "$0")/in-portable-root.sh" "$root" -- true 2>&1) \
    || cannot "cannot enter the Debian 11 root at $root: ${why:-no reason given}"
  echo "$root"
  exit 0
}
if ready; then usable; fi
[ "${1:-}" = --check ] && cannot "no Debian 11 root at $root (scripts/portable-root.sh makes it)"

[ "$(id -u)" -eq 0 ] || cannot "making the Debian 11 root needs root rights"
command -v debootstrap >/dev/null || cannot "debootstrap is not installed (scripts/deps.sh installs it)"
command -v unshare >/dev/null || cannot "unshare is not installed"

# The package source this machine already uses: the first Debian archive (not the
# security one) named in the apt sources.
mirror=$(
  {
    cat /etc/apt/sources.list.d/*.sources 2>/dev/null | sed -n 's/^URIs:[[:space:]]*//p' | tr ' ' '\n'
    cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null \
      | sed -n 's/^deb[[:space:]]\+\(\[[^]]*\][[:space:]]\+\)\?\([^[:space:]]\+\).*/\2/p'
  } | grep -E '^https?://' | grep -E '/debian/?$' | head -1 || true
)
[ -n "$mirror" ] || cannot "no Debian package source in /etc/apt/sources.list*"
mirror=${mirror%/}
wget -q --spider --timeout=20 --tries=2 "$mirror/dists/$suite/Release" \
  || cannot "$mirror does not serve Debian 11 ($suite)"

# One maker at a time; a second build waits and then finds the root ready.
mkdir -p "$(dirname "$root")"
exec 9>"$root.lock"
flock 9
if ready; then usable; fi

work=$root.new
rm -rf "$work"
echo "Making the Debian 11 root in $root from $mirror (once; a few minutes)" >&2
debootstrap --variant=minbase --arch=amd64 "$suite" "$work" "$mirror" >"$root.log" 2>&1 \
  || cannot "debootstrap failed, see $root.log"
in_root() { "$(dirname "$0")/in-portable-root.sh" "$work" --env DEBIAN_FRONTEND=noninteractive -- "$@"; }
{
  in_root apt-get update -q &&
  in_root apt-get install -y -q --no-install-recommends "${packages[@]}" &&
  in_root apt-get clean
} >>"$root.log" 2>&1 || cannot "installing the build packages in the root failed, see $root.log"

rm -rf "$root"
mv "$work" "$root"
printf '%s\n' "$recipe" > "$marker"
usable
