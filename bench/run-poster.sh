#!/usr/bin/env bash
# bench/run-poster.sh: builds the message-poster benchmark (Release, folder build-bench)
# and runs it: 100,000 messages from 4 threads to 1,000 receivers, and the cost of a
# message with 100 and with 100,000 in flight. The run takes a few seconds; the first
# build of build-bench compiles the libraries it needs in Release, which takes minutes
# (7.5 min on a busy 8-core machine), and later runs reuse it. Exits 1 when a target is
# missed.
set -euo pipefail
cd "$(dirname "$0")/.."
echo "Building message_poster_bench in Release in build-bench/ (minutes the first time)..." >&2
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench -j"$(nproc)" --target message_poster_bench >/dev/null
exec build-bench/bench/poster/message_poster_bench
