#!/usr/bin/env bash
# Installs what is missing, builds, and runs the Quorvis server in the foreground
# on its defaults (port 7312). Extra arguments go to the server.
#   ./run.sh panel   builds and starts the control panel instead (it needs a display:
#                    without one, under xvfb-run -a when Debian's xvfb is installed)
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
if [ "${1:-}" = panel ]; then
  panel=build/Source/Projects/ControlPanel/App/QuorvisControlPanel
  if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
    exec "$panel"
  fi
  if command -v xvfb-run >/dev/null; then
    exec xvfb-run -a "$panel"
  fi
  echo "The control panel needs a display: set DISPLAY, or install xvfb (apt-get install xvfb)." >&2
  exit 1
fi
server=build/Source/Projects/Quorvis/App/Quorvis
if [ ! -x "$server" ]; then
  echo "Built. There is no server program to run yet."
  exit 0
fi
exec "$server" "$@"
