#!/usr/bin/env bash
# bench/run-surface.sh: builds the drawing-surface benchmark (Release, folder build-bench)
# and runs it offscreen. About 10 seconds; exits 1 when the target is missed.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench -j"$(nproc)" --target surface_bench >/dev/null
QT_QPA_PLATFORM=offscreen exec build-bench/bench/surface/surface_bench
