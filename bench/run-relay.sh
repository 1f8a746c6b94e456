#!/usr/bin/env bash
# bench/run-relay.sh [relay_bench options...]
# Builds the server, the relay benchmark and the plain relay in Release (folder
# build-bench) and runs the benchmark once: one file from a teacher to a class,
# through a plain store-and-forward relay and through the server in turn, three
# rounds of each (under a minute with the defaults). Options: --students N (10),
# --mib N (200), --rounds N (3); see bench/relay/RelayBench.cpp. Its figures are to
# be compared on a machine left to the benchmark.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench -j"$(nproc)" --target Quorvis relay_bench plain_relay >/dev/null
changes=$(git status --porcelain --untracked-files=no | grep -q . && echo ' with local changes' || true)
echo "commit measured: $(git rev-parse --short HEAD)$changes"
build-bench/bench/relay/relay_bench "$@" build-bench/Source/Projects/Quorvis/App/Quorvis
