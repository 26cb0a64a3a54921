#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice:
# a normal build and an AddressSanitizer + UndefinedBehaviorSanitizer build.
# The tests that limit the address space are skipped in the second, whose
# sanitizer reserves more than they allow.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/deps.sh
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)
status=0
for kind in normal asan; do
  dir=build/$kind
  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
  # -O1, as the sanitizers advise: exact reports at a fraction of -O0's time.
  [ "$kind" = asan ] && flags=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g -O1" -DQM_SANITIZE=ON)
  cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
  cmake --build "$dir" -j "$jobs"
  echo "== tests ($kind build) =="
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$dir" -j "$jobs" --output-on-failure || status=1
done
# The slowest tests of each run, so that a test that has grown slow is seen.
for kind in normal asan; do
  log=build/$kind/Testing/Temporary/LastTest.log
  echo "== ten slowest tests ($kind build) =="
  [ -f "$log" ] || continue
  awk '/^[0-9]+\/[0-9]+ Testing: / { name = $3 }
       /^Test time = / && name != "" { printf "%10.2f s  %s\n", $4, name; name = "" }' "$log" |
    sort -rn | sed -n '1,10p'
done
exit $status
