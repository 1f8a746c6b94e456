#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, and runs every test;
# then runs every test again under AddressSanitizer and UBSan. The second stage runs
# whatever the first gave; the end says how each went and the exit code is non-zero
# when either failed.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
jobs=$(nproc)
# Twice as many tests as cores at once: most cases spend their time waiting for
# processes, sockets and timers, not computing. The few that need the machine to
# themselves say so to ctest (RUN_SERIAL) and run alone.
test_jobs=$((jobs * 2))

summary=()
failed_stages=0
all_passed=0
all_failed=0
failed_names=()
failure_lines=""

duration() {
  local seconds=$1
  if ((seconds >= 60)); then
    printf '%d min %d s' $((seconds / 60)) $((seconds % 60))
  else
    printf '%d s' "$seconds"
  fi
}

# stage <name> <build folder> <cmake options...>: builds, runs every test, and adds the
# stage's line to the summary. A failure is counted, never the end of the script.
stage() {
  local name=$1 dir=$2
  shift 2
  local start log passed=0 failed=0 total=0 built=1 tested=0
  start=$(date +%s)
  log=$(mktemp)
  echo "== $name stage: $dir"
  ./scripts/build.sh "$dir" "$@" || built=0
  local build_end
  build_end=$(date +%s)
  if ((built)); then
    # ctest's own output goes on to the terminal; its closing line gives the counts.
    local rc=0
    (cd "$dir" && ctest -j"$test_jobs" --output-on-failure) 2>&1 | tee "$log" || rc=$?
    local counts
    counts=$(sed -n 's/^[0-9]*% tests passed, \([0-9]*\) tests\{0,1\} failed out of \([0-9]*\)$/\1 \2/p' "$log" | tail -n 1)
    if [[ -n $counts ]]; then
      read -r failed total <<<"$counts"
      passed=$((total - failed))
      # A run that ended in an error of ctest's own counts as unfinished.
      ((rc != 0 && failed == 0)) || tested=1
    fi
    # CI keeps only the end of the output, so each failed test is named again there,
    # with the first lines of what it said from its first failure on.
    local name_line
    while IFS= read -r name_line; do
      failed_names+=("$name: $name_line")
    done < <(sed -n '/^The following tests FAILED:$/,/^[^[:space:]]/s/^[[:space:]]\+\([0-9]\+ - .*\)$/\1/p' "$log")
    failure_lines+=$(awk -v stage="$name" -v keep=12 '
      /\*\*\*(Failed|Timeout|Exception)/ { inside = 1; shown = 0; told = 0
        sub(/^ *[0-9]+\/[0-9]+ /, ""); print "-- " stage ": " $0; next }
      inside && (/^ *[0-9]+\/[0-9]+ Test/ || /^ +Start +[0-9]+:/ || /^\[  FAILED  \]/) { inside = 0 }
      inside && !told && (/: Failure$/ || /ERROR: / || /runtime error/) { told = 1 }
      inside && told && shown < keep && !/^$/ { print; shown++ }' "$log")$'\n'
  fi
  rm -f "$log"
  local end
  end=$(date +%s)
  local line="$name: $passed passed, $failed failed"
  local times="build $(duration $((build_end - start))), tests $(duration $((end - build_end)))"
  if ((!built)); then
    summary+=("$line (the build failed after $(duration $((build_end - start))); no test ran)")
    failed_stages=$((failed_stages + 1))
  elif ((!tested || failed > 0)); then
    ((tested)) || line+=" (ctest did not finish)"
    summary+=("$line ($times)")
    failed_stages=$((failed_stages + 1))
  else
    summary+=("$line ($times)")
  fi
  all_passed=$((all_passed + passed))
  all_failed=$((all_failed + failed))
}

stage normal build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_WERROR=ON

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
stage sanitizer build-asan -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON -DQV_WERROR=ON

if [[ -n ${failure_lines//$'\n'/} ]]; then
  echo
  echo "== what the failed tests said first"
  printf '%s' "$failure_lines" | grep -v '^$'
fi
echo
echo "== test.sh: two stages, $failed_stages failed"
for line in "${summary[@]}"; do
  echo "$line"
done
echo "total: $all_passed passed, $all_failed failed"
for line in "${failed_names[@]}"; do
  echo "failed in $line"
done
((failed_stages == 0))
