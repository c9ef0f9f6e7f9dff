#!/usr/bin/env bash
# Fails when a library of the core includes a header of a library above it.
# Order, lowest first: platform <- archive <- port <- bindings <- operations <- window; views and extras
# sit on port alone; the programs (fltk, stub, cli) and the tools on top.
# Usage: check_layers.sh <source root>
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/../.." && pwd)}"
cd "$root"

# What each folder may include from the core, besides itself.
rules='
platform            platform
interface/archive   platform archive
interface/port      port
interface/bindings  platform archive port bindings
interface/operations platform archive port bindings operations
interface/window    platform archive port bindings operations window
interface/views     platform port views
interface/extras    platform port views extras
interface/fltk      platform archive port bindings operations window views extras fltk
stub                platform archive port bindings operations views stub
cli                 platform archive port bindings operations cli
tools               platform port views extras tools
fuzz                platform archive
'
folders=$(awk 'NF { print $1 }' <<<"$rules")
# shellcheck disable=SC2086
present=$(for f in $folders; do [ -d "$f" ] && echo "$f"; done)

# One pass over every include line of every folder.
# shellcheck disable=SC2086
grep -rnE '^#include "[a-z]+/' $present --include='*.h' --include='*.cpp' --include='*.c' |
  awk -v rules="$rules" '
    BEGIN {
      n = split(rules, lines, "\n")
      for (i = 1; i <= n; i++) {
        if (split(lines[i], f, /[ \t]+/) < 2) continue
        order[++count] = f[1]
        for (j = 2; j in f; j++) { allowed[f[1], f[j]] = 1; layer[f[j]] = 1 }
      }
    }
    {
      file = $0; sub(/:.*/, "", file)
      folder = ""
      for (i = 1; i <= count; i++)
        if (index(file, order[i] "/") == 1 && length(order[i]) > length(folder)) folder = order[i]
      reached = $0; sub(/^[^"]*"/, "", reached); sub(/\/.*/, "", reached)
      if (!(reached in layer) || (folder, reached) in allowed) next
      print file " reaches up into " reached "/"
      bad = 1
    }
    END { exit bad }' && echo "every library includes only what lies beneath it"
