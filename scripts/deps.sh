#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only when one is missing.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  libssl-dev zlib1g-dev
  libfltk1.3-dev libx11-dev libxext-dev libxft-dev libxinerama-dev libxcursor-dev
  libxrender-dev libxfixes-dev libfontconfig1-dev
  libgtest-dev libgmock-dev
  xvfb xauth openssl gzip time python3
  libpng-dev libjpeg-dev librsvg2-bin xdotool imagemagick x11-utils
  desktop-file-utils shared-mime-info xdg-utils strace openbox passwd
  clang libclang-rt-dev
  debootstrap wget
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}" >&2
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
