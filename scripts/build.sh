#!/usr/bin/env bash
# build.sh <build-folder> [cmake options...]: configures (once) and builds the whole tree.
# A new folder is made for Ninja, which starts fewer processes per step than make
# (a build costs less CPU, which counts on a machine of two cores); a folder made
# earlier keeps the generator it was made with.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1; shift
jobs=$(nproc)
generator=()
if [[ ! -f $dir/CMakeCache.txt ]] && command -v ninja >/dev/null; then
  generator=(-G Ninja)
fi
cmake -S . -B "$dir" "${generator[@]}" "$@" >/dev/null
cmake --build "$dir" -j"$jobs"
