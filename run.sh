#!/usr/bin/env bash
# Installs what is missing, builds both programs and the tools to look at and
# export a drawing, makes a sample drawing with zero-length texts and converts
# it through the worker, the way the launcher would: prints the worker's log,
# how many texts were removed, and where the programs and the tools are.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/deps.sh
build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQM_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target Quillmere QuillmereSub makesample \
  jwwrender dxfexport

# The worker needs its settings file beside it; give it a folder of its own
# so nothing is written next to the real programs.
run=$build/sample
rm -rf "$run"
mkdir -p "$run/app"
ln -s "$(pwd)/$build/bin/QuillmereSub" "$run/app/QuillmereSub"
printf '50\r\n50\r\n480\r\n480\r\n1\r\n0\r\n0\r\n0\r\n0\r\n\r\n\r\n%s/\r\n1\r\nWindows\r\n0\r\n' \
  "$(pwd)/$run/app" > "$run/app/Quillmere.dat"

src=$(pwd)/$run/sample.jww
dst=$(pwd)/$run/sample-cleaned.jww
"$build/makesample" "$src"

token=$(sed -n 's/^QM_LAUNCH_TOKEN:[A-Z]*=//p' "$build/CMakeCache.txt")
# Launch time as the launcher writes it: local days since 30 December 1899.
now=$(date +%s)
tz=$(date +%z)
offset=$(( (10#${tz:1:2} * 3600 + 10#${tz:3:2} * 60) * (${tz:0:1}1) ))
launch=$(awk -v t="$now" -v o="$offset" 'BEGIN { printf "%.8f", (t + o) / 86400 + 25569 }')

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then export QT_QPA_PLATFORM=offscreen; fi
# Where the programs and the user's ways to look at and export a drawing lie,
# last of all.
where() {
  echo "== programs =="
  echo "Quillmere:    $(pwd)/$build/bin/Quillmere"
  echo "QuillmereSub: $(pwd)/$build/bin/QuillmereSub"
  echo "== tools =="
  echo "jwwrender:  $(pwd)/$build/jwwrender"
  echo "dxfexport:  $(pwd)/$build/dxfexport"
  echo "makesample: $(pwd)/$build/makesample"
}

echo "== worker log =="
status=0
# Its standard error is shown too: that is where it says why nothing was written.
"$run/app/QuillmereSub" "$token" "$launch" "$src" "$dst" || status=$?
echo "== result =="
if [ "$status" -ne 0 ] || [ ! -f "$dst" ]; then
  echo "conversion failed (exit status $status)"
  where
  exit 1
fi
before=$("$build/makesample" --texts "$src")
after=$("$build/makesample" --texts "$dst")
echo "source:      $src ($before texts)"
echo "destination: $dst ($after texts)"
echo "zero-length texts removed: $((before - after))"
where
