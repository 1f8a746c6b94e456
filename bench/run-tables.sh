#!/usr/bin/env bash
# bench/run-tables.sh: builds the table-view benchmark (Release, folder build-bench) and
# runs it offscreen. About half a minute; exits 1 when a target is missed.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench -j"$(nproc)" --target table_bench >/dev/null
QT_QPA_PLATFORM=offscreen exec build-bench/bench/tables/table_bench
