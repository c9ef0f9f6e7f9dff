#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole suite through ctest.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
"$root/scripts/build.sh"
cd "$build"
# GUI tests need an X server: run the suite under a virtual one.
exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --output-on-failure -j 2
