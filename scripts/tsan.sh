#!/usr/bin/env bash
# Builds with ThreadSanitizer into build-tsan/ and runs the suites of the threaded code
# under it: engine, compression, bindings, pipelines and the command line. Any report, in
# a test program or in a program a test starts, fails the run.
#
#   scripts/tsan.sh                  BUILD_DIR (default build-tsan), TSAN_LABELS to narrow
#   scripts/tsan.sh -R Parallel      further arguments go to ctest
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build-tsan}"
labels="${TSAN_LABELS:-engine compression bindings pipelines cli}"

"$root/scripts/deps.sh"

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSEALVANE_TSAN=ON \
  "${launcher[@]}" >&2

# Only what those suites run: each label's test folder (its programs pull in the libraries
# and programs they load or start) and the tools the engine's tests run.
targets=(tools/all)
for label in $labels; do
  targets+=("tests/$label/all")
done
cmake --build "$build" --target "${targets[@]}" >&2

# Every report goes to a file of its own (one per process), so that a report in a program
# started by a test is seen even where the test only looks at its exit status.
reports="$build/tsan-reports"
rm -rf "$reports"
mkdir -p "$reports"
options=(halt_on_error=1 exitcode=66 second_deadlock_stack=1 log_path="$reports/report")
if [ -f "$root/scripts/tsan.supp" ]; then
  options+=(suppressions="$root/scripts/tsan.supp")
fi
export TSAN_OPTIONS="${options[*]}"

regex="^($(tr ' ' '|' <<< "$labels"))\$"
status=0
(cd "$build" && ctest -L "$regex" -j 2 --output-on-failure "$@") || status=$?

found=("$reports"/report.*)
if [ -e "${found[0]}" ]; then
  echo "ThreadSanitizer reported in ${#found[@]} process(es):" >&2
  cat "${found[@]}" >&2
  exit 1
fi
[ "$status" -eq 0 ] || { echo "tests failed (exit $status), no ThreadSanitizer report" >&2; exit "$status"; }
echo "ThreadSanitizer: labels $labels passed with no report" >&2
