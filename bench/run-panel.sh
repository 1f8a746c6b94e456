#!/usr/bin/env bash
# bench/run-panel.sh [--runs N] [panel_bench options...]
# Builds the server and the control panel's benchmark in Release (folder build-bench)
# and runs it N times (default 1), offscreen; figures in build-bench/panel-results/run-K.md,
# side by side for more than one run. The log page is watched until it shows every row it
# keeps (a bounded window of the newest), the largest client count and the longest log
# are also measured together. The last part pauses a server of 100,000 clients (SIGSTOP)
# and measures the longest stall of the panel's GUI thread at start and for each of the
# user's actions, one row each, every tab refreshed before; beside it, the longest stall
# with a stored host name whose name server never answers (a stand-in look-up, no real
# name server asked) and with Run Test Now against the paused server. Options:
# --clients N,N,...|none, --log-lines N,N,...|none, --hold SECONDS, --limit SECONDS,
# --no-page, --no-server, --no-together, --no-paused, --paused-clients N (--help lists
# them).
exec "$(dirname "$0")/run.sh" --panel "$@"
