#!/usr/bin/env bash
# bench/run.sh [--panel] [--runs N] [benchmark options...]
# Builds the server and the benchmark in Release (folder build-bench) and runs the
# benchmark N times (default 1), a few minutes a run (bench/README.md). Each run's
# figures go to build-bench/bench-results/run-K.md; with more than one run the figures are then
# printed side by side with their spread. Options: --clients N,N,...|none,
# --hold SECONDS, --no-raw ... (--help lists them).
# With --panel the control panel's benchmark instead (bench/run-panel.sh), its figures
# in build-bench/panel-results.
set -euo pipefail
cd "$(dirname "$0")/.."
target=quorvis_bench
program=build-bench/bench/quorvis_bench
results=build-bench/bench-results
if [[ ${1:-} == --panel ]]; then
  target=panel_bench
  program=build-bench/bench/panel/panel_bench
  results=build-bench/panel-results
  shift
fi
runs=1
if [[ ${1:-} == --runs ]]; then
  runs=${2:-}
  shift $(($# < 2 ? $# : 2))
fi
if [[ ! $runs =~ ^[1-9][0-9]*$ ]]; then
  echo "bench/run.sh: --runs needs a whole number of runs from 1, not '$runs'" >&2
  exit 1
fi
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench -j"$(nproc)" --target Quorvis "$target" >/dev/null
rm -rf "$results"
mkdir -p "$results"
changes=$(git status --porcelain --untracked-files=no | grep -q . && echo ' with local changes' || true)
echo "commit measured: $(git rev-parse --short HEAD)$changes"
for ((k = 1; k <= runs; k++)); do
  echo
  echo "# run $k of $runs"
  "$program" "$@" build-bench/Source/Projects/Quorvis/App/Quorvis | tee "$results/run-$k.md"
done
((runs > 1)) || exit 0

# The runs side by side: a figure per row, its value in each run, the range of the
# numeric ones.
echo
echo "# $runs runs side by side"
awk -v runs="$runs" -f bench/side-by-side.awk "$results"/run-*.md
