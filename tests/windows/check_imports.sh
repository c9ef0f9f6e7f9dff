#!/usr/bin/env bash
# A Windows build's libraries and programs (sealvane.exe among them) import only the system's own DLLs (no C++ run
# time, no winpthread, no crypto or zlib DLL), and each library exports exactly the names of
# its .def file.
#   check_imports.sh <objdump> <build folder> <source folder>
# Exit 77 (skipped) when the build or objdump is not there.
set -u
objdump=$1 build=$2 source=$3
command -v "$objdump" >/dev/null || { echo "skipped: no $objdump"; exit 77; }
[ -f "$build/bin/vaskorn10.dll" ] || { echo "skipped: $build is not built (scripts/build-windows.sh)"; exit 77; }
status=0

# The command line is part of every Windows build.
[ -f "$build/bin/sealvane.exe" ] || { echo "$build/bin/sealvane.exe was not built"; status=1; }

system='^(kernel32|user32|advapi32|bcrypt|ws2_32|msvcrt|shell32|ole32|shlwapi|gdi32|comdlg32|comctl32|crypt32|ntdll)\.dll$'
for file in "$build"/bin/*.dll "$build"/bin/*.exe "$build"/tests/*.exe; do
  [ -f "$file" ] || continue
  while read -r dll; do
    if ! echo "$dll" | tr 'A-Z' 'a-z' | grep -qE "$system"; then
      echo "$(basename "$file") imports $dll"
      status=1
    fi
  done < <("$objdump" -p "$file" | sed -n 's/^\s*DLL Name: //p')
done

# The names after "[Ordinal/Name Pointer] Table", against the EXPORTS of the .def file.
exports_of() { "$objdump" -p "$1" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/s/^\s*\[ *[0-9]*\] //p' | sort; }
def_names() { sed -n '/^EXPORTS/,$p' "$1" | tail -n +2 | awk 'NF {print $1}' | sort; }
for pair in "vaskorn10.dll:cryptoengine/vaskorn10.def" "Compression.dll:compression/Compression.def"; do
  dll=$build/bin/${pair%%:*} def=$source/${pair#*:}
  if ! diff <(def_names "$def") <(exports_of "$dll") > /dev/null; then
    echo "$(basename "$dll") exports differ from $(basename "$def"):"
    diff <(def_names "$def") <(exports_of "$dll")
    status=1
  fi
done
[ $status -eq 0 ] && echo "$build: system imports only, exports as declared"
exit $status
