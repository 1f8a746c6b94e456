#!/usr/bin/env bash
# bench/run-panel.sh [--runs N] [panel_bench options...]
# Builds the server and the control panel's benchmark in Release (folder build-bench)
# and runs it N times (default 1), about 5 minutes a run, offscreen. Each run's figures
# go to build-bench/panel-results/run-K.md; with more than one run they are then
# printed side by side. Options: --clients N,N,...|none, --log-lines N,N,...|none,
# --hold SECONDS, --limit SECONDS, --no-page, --no-server (see bench/panel/PanelBench.cpp).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=1
if [[ ${1:-} == --runs ]]; then
  runs=$2
  shift 2
fi
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench -j"$(nproc)" --target Quorvis panel_bench >/dev/null
results=build-bench/panel-results
rm -rf "$results"
mkdir -p "$results"
changes=$(git status --porcelain --untracked-files=no | grep -q . && echo ' with local changes' || true)
echo "commit measured: $(git rev-parse --short HEAD)$changes"
for ((k = 1; k <= runs; k++)); do
  echo
  echo "# run $k of $runs"
  build-bench/bench/panel/panel_bench "$@" build-bench/Source/Projects/Quorvis/App/Quorvis | tee "$results/run-$k.md"
done
((runs > 1)) || exit 0

echo
echo "# $runs runs side by side"
awk -v runs="$runs" -f bench/side-by-side.awk "$results"/run-*.md
