#!/usr/bin/env bash
# bench/run-poster.sh: builds the message-poster benchmark (Release, folder build-bench)
# and runs it: 100,000 messages from 4 threads to 1,000 receivers, and the cost of a
# message with 100 and with 100,000 in flight. A few seconds; exits 1 when a target is missed.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench -j"$(nproc)" --target message_poster_bench >/dev/null
exec build-bench/bench/poster/message_poster_bench
