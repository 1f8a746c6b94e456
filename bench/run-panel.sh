#!/usr/bin/env bash
# bench/run-panel.sh: builds the control panel's page benchmark (Release, folder
# build-bench) and runs it. A few seconds; exits 1 when a target is missed.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench -j"$(nproc)" --target panel_bench >/dev/null
exec build-bench/bench/panel/panel_bench
