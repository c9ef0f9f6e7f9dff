#!/usr/bin/env bash
# Builds what is missing and starts Halbrin10, the main program, with the given arguments
# (an archive to open, files to add). It needs a graphical display.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
if [ -z "${DISPLAY:-}" ]; then
  echo "Halbrin10 needs a graphical display, and DISPLAY is not set." >&2
  echo "Start it from a desktop session, or without one: xvfb-run -a $0 $*" >&2
  exit 2
fi
"$root/scripts/build.sh"
exec "$build/bin/Halbrin10" "$@"
