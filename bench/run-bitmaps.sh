#!/usr/bin/env bash
# bench/run-bitmaps.sh: builds the bitmap benchmark (Release, folder build-bench) and runs
# it offscreen. About 20 seconds; exits 1 when a target is missed.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench -j"$(nproc)" --target bitmap_bench >/dev/null
QT_QPA_PLATFORM=offscreen exec build-bench/bench/bitmaps/bitmap_bench
