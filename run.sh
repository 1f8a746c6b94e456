#!/usr/bin/env bash
# Installs what is missing, builds, and runs the Quorvis server in the foreground
# on its defaults (port 7312). Extra arguments go to the server.
#   ./run.sh panel          builds and starts the control panel instead; it needs a
#                           display (DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM) and
#                           says so, exiting 1, when there is none
#   ./run.sh panel --xvfb   the same on a virtual display of its own (xvfb-run -a,
#                           Debian's xvfb): nothing of it can be seen, for trials only
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
if [ "${1:-}" = panel ]; then
  panel=build/Source/Projects/ControlPanel/App/QuorvisControlPanel
  if [ "${2:-}" = --xvfb ]; then
    if ! command -v xvfb-run >/dev/null; then
      echo "--xvfb needs xvfb-run: apt-get install xvfb" >&2
      exit 1
    fi
    exec xvfb-run -a "$panel"
  fi
  # Without a display the panel itself says what it needs.
  exec "$panel"
fi
server=build/Source/Projects/Quorvis/App/Quorvis
if [ ! -x "$server" ]; then
  echo "Built. There is no server program to run yet."
  exit 0
fi
exec "$server" "$@"
