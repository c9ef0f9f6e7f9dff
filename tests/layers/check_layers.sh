#!/usr/bin/env bash
# Fails when a library of the core includes a header of a library above it.
# Order, lowest first: platform <- archive <- port <- bindings <- window; views and extras
# sit on port alone; the two programs (fltk, stub) on top.
# Usage: check_layers.sh <source root>
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/../.." && pwd)}"

# What each folder may include from the core, besides itself.
declare -A allowed=(
  [platform]="platform"
  [interface/archive]="platform archive"
  [interface/port]="port"
  [interface/bindings]="platform archive port bindings"
  [interface/window]="platform archive port bindings window"
  [interface/views]="platform port views"
  [interface/extras]="platform port views extras"
  [interface/fltk]="platform archive port bindings window views extras fltk"
  [stub]="platform archive port bindings views stub"
)
layers="platform archive port bindings window views extras fltk stub"

status=0
for folder in "${!allowed[@]}"; do
  [ -d "$root/$folder" ] || continue
  while IFS= read -r hit; do
    file="${hit%%:*}"
    reached="$(sed -E 's/.*#include "([a-z]+)\/.*/\1/' <<<"$hit")"
    case " $layers " in *" $reached "*) ;; *) continue ;; esac
    case " ${allowed[$folder]} " in
      *" $reached "*) ;;
      *) echo "${file#$root/} reaches up into $reached/"; status=1 ;;
    esac
  done < <(grep -rnE '^#include "[a-z]+/' "$root/$folder" --include='*.h' --include='*.cpp' || true)
done
[ $status -eq 0 ] && echo "every library includes only what lies beneath it"
exit $status
