#!/usr/bin/env bash
# Records every output pin anew: builds the pins binary, runs it in record
# mode, which writes each table of tests/pins/ whole (sorted, with the fonts
# and Qt version the pixel pins were made with), prints how many entries of
# each table changed, were added and were removed, and then rebuilds and
# checks that the recorded tables pass.
#
#   scripts/record-pins.sh [build-dir]     (default: build/normal)
set -euo pipefail
src=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$src/build/normal}
case $build in /*) ;; *) build=$PWD/$build ;; esac

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" --target test_output_pins
bin=$build/test_output_pins
[ -x "$bin" ] || { echo "record-pins: no $bin (is the GUI and the tests' build switched on?)" >&2; exit 1; }

log=$(mktemp)
trap 'rm -f "$log"' EXIT
export QT_QPA_PLATFORM=offscreen
status=0
QM_RECORD_PINS="$src/tests/pins" "$bin" >"$log" 2>&1 || status=$?
if [ "$status" -ne 0 ] || grep -q '^\[NOT RECORDED\]' "$log"; then
  cat "$log"
  echo "record-pins: the run failed; the tables it could not finish are left as they were" >&2
  exit 1
fi
summary=$(grep '^\[ RECORDED \]' "$log" || true)

# The recorded tables are compiled in: build again and check them.
cmake --build "$build" --target test_output_pins
if ! "$bin" --gtest_brief=1 >"$log" 2>&1; then
  cat "$log"
  echo "$summary"
  echo "record-pins: the recorded tables do not pass (an output that differs from run to run?)" >&2
  exit 1
fi
echo "$summary"
echo "record-pins: recorded and checked; review the change with: git diff --stat -- tests/pins"
