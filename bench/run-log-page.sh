#!/usr/bin/env bash
# bench/run-log-page.sh [lines]: builds the log page's benchmark (Release, folder
# build-bench) and runs it against the real server with a log of a million lines (or
# the number given). About a minute; exits 1 when a target is missed.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench -j"$(nproc)" --target log_page_bench >/dev/null
exec build-bench/bench/panel/log_page_bench "$@"
