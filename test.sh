#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, and runs every test;
# then runs every test again under AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
jobs=$(nproc)
# Twice as many tests as cores at once: most cases spend their time waiting for
# processes, sockets and timers, not computing.
test_jobs=$((jobs * 2))

./scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_WERROR=ON
(cd build && ctest -j"$test_jobs" --output-on-failure)

./scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON -DQV_WERROR=ON
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd build-asan && ctest -j"$test_jobs" --output-on-failure)
