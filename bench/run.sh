#!/usr/bin/env bash
# bench/run.sh [--runs N] [quorvis_bench options...]
# Builds the server and the benchmark in Release (folder build-bench) and runs the
# benchmark N times (default 1), about 10 minutes a run. Each run's figures go to
# build-bench/bench-results/run-K.md; with more than one run the figures are then
# printed side by side with their spread. Options: --clients N,N,...|none,
# --hold SECONDS, --no-raw (see bench/QuorvisBench.cpp).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=1
if [[ ${1:-} == --runs ]]; then
  runs=$2
  shift 2
fi
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench -j"$(nproc)" --target Quorvis quorvis_bench >/dev/null
results=build-bench/bench-results
rm -rf "$results"
mkdir -p "$results"
changes=$(git status --porcelain --untracked-files=no | grep -q . && echo ' with local changes' || true)
echo "commit measured: $(git rev-parse --short HEAD)$changes"
for ((k = 1; k <= runs; k++)); do
  echo
  echo "# run $k of $runs"
  build-bench/bench/quorvis_bench "$@" build-bench/Source/Projects/Quorvis/App/Quorvis | tee "$results/run-$k.md"
done
((runs > 1)) || exit 0

# The runs side by side: a figure per row, its value in each run, the range of the
# numeric ones.
echo
echo "# $runs runs side by side"
awk -v runs="$runs" '
  FNR == 1 { run++ }
  /^## / && run == 1 { order[++rows] = $0; next }
  /^\| / && !/^\| figure \|/ {
    n = split($0, cell, " \\| ")
    name = substr(cell[1], 3)
    value[name, run] = cell[2]
    if (run == 1) { order[++rows] = name; target[name] = substr(cell[3], 1, length(cell[3]) - 2) }
  }
  END {
    for (r = 1; r <= rows; r++) {
      name = order[r]
      if (name ~ /^## /) {
        printf "\n%s\n\n| figure |", name
        for (k = 1; k <= runs; k++) printf " run %d |", k
        printf " spread | target |\n|---|"
        for (k = 1; k <= runs + 2; k++) printf "---|"
        printf "\n"
        continue
      }
      printf "| %s |", name
      low = ""; high = ""; numeric = 1
      for (k = 1; k <= runs; k++) {
        v = value[name, k]
        printf " %s |", v
        if (v !~ /^-?[0-9]+(\.[0-9]+)?$/) numeric = 0
        else { if (low == "" || v + 0 < low + 0) low = v; if (high == "" || v + 0 > high + 0) high = v }
      }
      printf " %s | %s |\n", (numeric && low != high) ? low "–" high : "", target[name]
    }
  }' "$results"/run-*.md
