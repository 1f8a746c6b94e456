#!/usr/bin/env bash
# bench/run-status.sh [status_bench options...]
# Builds the server and the status-at-scale benchmark in Release (folder build-bench)
# and runs it once: 100,000 simulated clients join (a minute at most), then ten
# refreshes of the control panel's model run beside busy processes on every core
# twice over, as an ordinary user (nobody, when run as root), first with the
# receive-buffer limit of a machine that never raised it (212,992 bytes, simulated
# for that process alone), then with the limit this machine grants (about three
# minutes). Options: --clients N, --refreshes N, --hog N, --wait SECONDS (the wait
# for a reply to start, 5 as the panel's monitor), --buffers stock,raised (--help
# lists them). It needs the machine to itself; the build folder
# must be readable by nobody.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench -j"$(nproc)" --target Quorvis status_bench >/dev/null
changes=$(git status --porcelain --untracked-files=no | grep -q . && echo ' with local changes' || true)
echo "commit measured: $(git rev-parse --short HEAD)$changes"
build-bench/bench/status/status_bench "$@" build-bench/Source/Projects/Quorvis/App/Quorvis
