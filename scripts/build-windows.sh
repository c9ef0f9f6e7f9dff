#!/usr/bin/env bash
# Builds the Windows deliverables with the MinGW-w64 cross compilers: x86_64 into
# build-win64/, i686 into build-win32/. Installs the cross tools first when they are missing.
#   scripts/build-windows.sh [x86_64|i686]...   (both when none is named)
# Exits 77 when the cross tools are missing and cannot be installed.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64
          libgcrypt-mingw-w64-dev libgpg-error-mingw-w64-dev libz-mingw-w64-dev wine64)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" || missing+=("$package")
done
if ((${#missing[@]})); then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  echo "Installing ${missing[*]}"
  if ! { "${sudo[@]}" apt-get update -q &&
         DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"; }; then
    echo "The cross tools could not be installed: no Windows build" >&2
    exit 77
  fi
fi

architectures=("$@")
((${#architectures[@]})) || architectures=(x86_64 i686)
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
for architecture in "${architectures[@]}"; do
  case "$architecture" in
    x86_64) folder=build-win64 ;;
    i686) folder=build-win32 ;;
    *) echo "unknown architecture: $architecture (x86_64 or i686)" >&2; exit 2 ;;
  esac
  cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/mingw-$architecture.cmake" "${launcher[@]}"
  cmake --build "$folder"
  echo "Windows $architecture: $folder/bin"
done
