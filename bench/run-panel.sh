#!/usr/bin/env bash
# bench/run-panel.sh [--runs N] [panel_bench options...]
# Builds the server and the control panel's benchmark in Release (folder build-bench)
# and runs it N times (default 1), under two minutes a run, offscreen; figures in
# build-bench/panel-results/run-K.md, side by side for more than one run. Options:
# --clients N,N,...|none, --log-lines N,N,...|none, --hold SECONDS, --limit SECONDS,
# --no-page, --no-server (see bench/panel/PanelBench.cpp).
exec "$(dirname "$0")/run.sh" --panel "$@"
