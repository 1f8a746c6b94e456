#!/usr/bin/env bash
# bench/run.sh: builds the server and the benchmark (Release, folder build-bench)
# and runs the real server on loopback beside a raw UDP echo loop. About 2 minutes.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench -j"$(nproc)" --target Quorvis quorvis_bench >/dev/null
exec build-bench/bench/quorvis_bench build-bench/Source/Projects/Quorvis/App/Quorvis
