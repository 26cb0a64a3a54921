#!/usr/bin/env bash
# Records every output pin anew: builds the binaries that hold pinned
# tables, runs each in record mode, which writes each of its tables of
# tests/pins/ whole (sorted, with the fonts and Qt version the pixel pins
# were made with), prints how many entries of each table changed, were added
# and were removed, and then rebuilds and checks that the recorded tables
# pass.
#
#   scripts/record-pins.sh [build-dir]     (default: build/normal)
#
# The binaries and the tests of each that write tables:
#   test_output_pins      all (DXF exports, display calls and pixels, written
#                         files, worker runs)
#   test_conversion_pin   all (the library's writes and the worker's runs)
#   test_jwwblock         JwwBlockTree.ContentsArePinned (whole block trees)
#   test_dxf_treeboxes    all (paper-space viewport boxes)
set -euo pipefail
src=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$src/build/normal}
case $build in /*) ;; *) build=$PWD/$build ;; esac

# name:gtest filter
runs=(
  "test_output_pins:*"
  "test_conversion_pin:*"
  "test_jwwblock:JwwBlockTree.ContentsArePinned"
  "test_dxf_treeboxes:*"
)
targets=()
for r in "${runs[@]}"; do targets+=("${r%%:*}"); done

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" --target "${targets[@]}"
for t in "${targets[@]}"; do
  [ -x "$build/$t" ] || { echo "record-pins: no $build/$t (is the GUI and the tests' build switched on?)" >&2; exit 1; }
done

log=$(mktemp)
trap 'rm -f "$log"' EXIT
export QT_QPA_PLATFORM=offscreen
summary=
for r in "${runs[@]}"; do
  t=${r%%:*}
  status=0
  QM_RECORD_PINS="$src/tests/pins" "$build/$t" --gtest_filter="${r#*:}" >"$log" 2>&1 || status=$?
  if [ "$status" -ne 0 ] || grep -q '^\[NOT RECORDED\]' "$log"; then
    cat "$log"
    [ -z "$summary" ] || echo "$summary"
    echo "record-pins: the run of $t failed; the tables it could not finish are left as they were" >&2
    exit 1
  fi
  summary+=$(grep '^\[ RECORDED \]' "$log" || true)$'\n'
done
summary=${summary%$'\n'}

# The recorded tables are compiled in: build again and check them.
cmake --build "$build" --target "${targets[@]}"
for r in "${runs[@]}"; do
  t=${r%%:*}
  if ! "$build/$t" --gtest_filter="${r#*:}" --gtest_brief=1 >"$log" 2>&1; then
    cat "$log"
    echo "$summary"
    echo "record-pins: the recorded tables of $t do not pass (an output that differs from run to run?)" >&2
    exit 1
  fi
done
echo "$summary"
echo "record-pins: recorded and checked; review the change with: git diff --stat -- tests/pins"
