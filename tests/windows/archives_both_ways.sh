#!/usr/bin/env bash
# Archives made by the Linux sealvane open, verify and extract byte-identical with
# sealvane.exe under wine, and the other way round, for every algorithm with and without
# compression; a self-decrypting file made on Linux opens under wine. Non-ASCII pass phrase
# and file names throughout; a damaged archive is refused the same on both sides. Both
# sides are driven from here (under wine a Linux program cannot be started).
#   archives_both_ways.sh <linux sealvane> <work folder> <wine_run.sh command...> <sealvane.exe>
# Exit 77 (skipped) when the Windows side is not there.
set -u
linux=$(realpath "$1") work=$2
shift 2
windows=("$@")
[ -x "$linux" ] || { echo "no $linux"; exit 1; }

rm -rf "$work"
mkdir -p "$work/input/Ordner-ü/tief"
cd "$work" || exit 1
# The pass phrase: "Pässwört€-日本", as UTF-8 on both sides.
printf 'P\xc3\xa4ssw\xc3\xb6rt\xe2\x82\xac-\xe6\x97\xa5\xe6\x9c\xac\n' > phrase
printf 'hello\n' > "input/Grüße-€.txt"
printf '' > input/empty
head -c 70001 /dev/urandom > "input/Ordner-ü/tief/zufall-日本.bin"
seq 1 20000 > "input/Ordner-ü/zahlen.txt"  # compresses well

# Under wine: probe once, so a missing wine or build skips the whole test.
"${windows[@]}" --version > /dev/null 2>&1
probe=$?
[ $probe -eq 77 ] && { echo "skipped: no wine64 or no sealvane.exe"; exit 77; }

failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# run <side> <arguments...>: side is linux or windows.
run() {
  local side=$1
  shift
  if [ "$side" = linux ]; then "$linux" "$@"; else "${windows[@]}" "$@"; fi
}

# The other side opens, verifies, lists and extracts what one side made.
check_opens() {
  local maker=$1 reader=$2 archive=$3 label=$4
  run "$reader" verify "$archive" > /dev/null 2>&1 || fail "$label: $reader does not verify the archive $maker made"
  local listed expected
  listed=$(run "$reader" list --passphrase-file phrase "$archive" 2>&1 | tr -d '\r') || fail "$label: $reader cannot list it"
  expected=$(run "$maker" list --passphrase-file phrase "$archive" 2>&1 | tr -d '\r')
  [ "$listed" = "$expected" ] || fail "$label: the lists differ"$'\n'"$maker: $expected"$'\n'"$reader: $listed"
  rm -rf "out-$label"
  mkdir "out-$label"
  run "$reader" extract --passphrase-file phrase --output "out-$label" "$archive" > /dev/null 2>&1 ||
    fail "$label: $reader cannot extract it"
  diff -r input "out-$label/input" > /dev/null || fail "$label: what $reader extracted differs from the originals"
}

cases=0
for algorithm in DES DES-X 3DES 2DES none; do
  for compression in yes no; do
    options=(--algorithm "$algorithm")
    [ $compression = no ] && options+=(--no-compress)
    for maker in linux windows; do
      reader=linux
      [ $maker = linux ] && reader=windows
      label="$algorithm-compress-$compression-by-$maker"
      archive="$label-€.enc"  # a non-ASCII archive name on the command line too
      run $maker create "${options[@]}" --passphrase-file phrase "$archive" input > /dev/null 2>&1 ||
        { fail "$label: $maker cannot create the archive"; continue; }
      check_opens $maker $reader "$archive" "$label"
      cases=$((cases + 1))
    done
  done
done

# A self-decrypting file, made where its self-decryptor is built (Linux so far).
if [ -f "$(dirname "$linux")/pindrel10.exe" ]; then
  if run linux create --passphrase-file phrase self.exe input > /dev/null 2>&1; then
    check_opens linux windows self.exe self-decrypting
    cases=$((cases + 1))
  else
    fail "self-decrypting: Linux cannot create it"
  fi
else
  echo "no self-decryptor beside $linux: the self-decrypting case is left out"
fi

# The changing commands of sealvane.exe on an archive Linux made and reads back: add,
# remove, and destroying the originals once archived.
cp -r input more
printf 'added\n' > "more/hinzugefügt.txt"
run windows add --passphrase-file phrase 3DES-compress-yes-by-linux-€.enc "more/hinzugefügt.txt" > /dev/null 2>&1 ||
  fail "add: Windows cannot add to the Linux archive"
run windows remove --passphrase-file phrase 3DES-compress-yes-by-linux-€.enc "input/empty" > /dev/null 2>&1 ||
  fail "remove: Windows cannot remove from the Linux archive"
listed=$(run linux list --passphrase-file phrase 3DES-compress-yes-by-linux-€.enc 2>&1)
grep -q "^hinzugefügt.txt" <<< "$listed" || fail "add: Linux does not list the added file"$'\n'"$listed"
grep -q "^input/empty" <<< "$listed" && fail "remove: Linux still lists the removed entry"$'\n'"$listed"
cp -r more kept-copy
run windows create --delete-originals --passphrase-file phrase deleted.enc more > /dev/null 2>&1 ||
  fail "delete-originals: Windows cannot create the archive"
[ -z "$(find more -type f)" ] || fail "delete-originals: Windows left originals: $(find more -type f)"
rm -rf out-deleted && mkdir out-deleted
run linux extract --passphrase-file phrase --output out-deleted deleted.enc > /dev/null 2>&1 ||
  fail "delete-originals: Linux cannot extract the archive"
diff -r kept-copy out-deleted/more > /dev/null || fail "delete-originals: what Linux extracts differs from the originals"

# One byte changed in the middle of the stored data: refused by both, with the same code.
cp 3DES-compress-yes-by-linux-€.enc damaged.enc
size=$(stat -c %s damaged.enc)
printf '\xff' | dd of=damaged.enc bs=1 seek=$((size / 2)) conv=notrunc status=none
run linux verify damaged.enc > /dev/null 2>&1
linux_code=$?
run windows verify damaged.enc > /dev/null 2>&1
windows_code=$?
[ $linux_code -ne 0 ] || fail "damaged: Linux verifies a damaged archive"
[ $linux_code -eq $windows_code ] || fail "damaged: Linux refuses with $linux_code, Windows with $windows_code"
mkdir -p out-damaged-linux out-damaged-windows
run linux extract --passphrase-file phrase --output out-damaged-linux damaged.enc > /dev/null 2>&1
linux_code=$?
run windows extract --passphrase-file phrase --output out-damaged-windows damaged.enc > /dev/null 2>&1
windows_code=$?
[ $linux_code -ne 0 ] || fail "damaged: Linux extracts a damaged archive"
[ $linux_code -eq $windows_code ] || fail "damaged: extraction ends with $linux_code on Linux, $windows_code on Windows"
[ "$(cd out-damaged-linux && find . | sort)" = "$(cd out-damaged-windows && find . | sort)" ] ||
  fail "damaged: the two sides left different files from a damaged archive"

echo "$cases archives crossed, $failures failures"
[ $failures -eq 0 ]
