#!/usr/bin/env bash
# bench/run-panel.sh [--runs N] [panel_bench options...]
# Builds the server and the control panel's benchmark in Release (folder build-bench)
# and runs it N times (default 1), under four minutes a run, offscreen; figures in
# build-bench/panel-results/run-K.md, side by side for more than one run. The last part
# pauses the server (SIGSTOP) and measures the longest stall of the panel's GUI thread at
# start and for each of the user's actions, one row each; beside it, the longest stall
# with a stored host name whose name server never answers (a stand-in look-up, no real
# name server asked) and with Run Test Now against the paused server. Options:
# --clients N,N,...|none, --log-lines N,N,...|none, --hold SECONDS, --limit SECONDS,
# --no-page, --no-server, --no-paused (--help lists them).
exec "$(dirname "$0")/run.sh" --panel "$@"
