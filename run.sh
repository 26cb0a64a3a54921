#!/usr/bin/env bash
# Installs what is missing, builds both programs, and converts a sample drawing
# with zero-length texts through the worker.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQM_BUILD_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)"
echo "Built. The end-to-end sample conversion is added with the worker."
