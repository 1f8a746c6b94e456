#!/usr/bin/env bash
# build.sh <build-folder> [cmake options...]: configures (once) and builds the whole tree.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1; shift
jobs=$(nproc)
cmake -S . -B "$dir" "$@" >/dev/null
cmake --build "$dir" -j"$jobs"
