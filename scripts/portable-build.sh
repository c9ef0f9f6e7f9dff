#!/usr/bin/env bash
# Builds pindrel10.exe, vaskorn10.dll and Compression.dll inside the Debian 11 root (glibc
# 2.31, gcc 10) and puts them into the bin folder, replacing a file only when it changed.
# The engine links this system's static libcrypto (OpenSSL 3): a static archive carries no
# symbol versions, so what it calls binds to the C library of the root.
#   portable-build.sh <root> <source folder> <build folder> <bin folder> <initial cache file>
#                     <libcrypto.a> <OpenSSL include folder> <OpenSSL configuration include folder>
# Run by the build (cmake/Portable.cmake); the build folder is the inner build's own.
set -euo pipefail
root=$1 source=$2 build=$3 bin=$4 init_cache=$5 libcrypto=$6 openssl_include=$7 openssl_conf_include=$8
here=$(cd "$(dirname "$0")" && pwd)
deliverables=(pindrel10.exe vaskorn10.dll Compression.dll)

mkdir -p "$build"
# A changed set of settings starts the inner build afresh (a cache keeps its old values).
if ! cmp -s "$init_cache" "$build/initial-cache.cmake" || [ ! -f "$build/build.ninja" ]; then
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
  cp "$init_cache" "$build/initial-cache.cmake"
  configure=1
else
  configure=0
fi

inner=(
  "$here/in-portable-root.sh" "$root"
  --ro-bind "$source" /sealvane/src
  --bind "$build" /sealvane/build
  --ro-bind "$openssl_include/openssl" /sealvane/openssl/include/openssl
  --ro-bind "$openssl_conf_include/openssl" /sealvane/openssl/include-conf/openssl
  --ro-bind "$libcrypto" /sealvane/openssl/lib/libcrypto.a
  --)
if [ $configure = 1 ]; then
  "${inner[@]}" cmake -C /sealvane/build/initial-cache.cmake -S /sealvane/src -B /sealvane/build -G Ninja
fi
"${inner[@]}" cmake --build /sealvane/build --target pindrel10 vaskorn10 Compression

mkdir -p "$bin"
for file in "${deliverables[@]}"; do
  if ! cmp -s "$build/bin/$file" "$bin/$file"; then
    cp -p "$build/bin/$file" "$bin/.$file.new"
    mv -f "$bin/.$file.new" "$bin/$file"
  fi
done
