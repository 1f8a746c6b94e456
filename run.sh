#!/usr/bin/env bash
# Installs what is missing, builds, and runs the Quorvis server in the foreground
# on its defaults (port 7312). Extra arguments go to the server.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
server=build/Source/Projects/Quorvis/App/Quorvis
if [ ! -x "$server" ]; then
  echo "Built. There is no server program to run yet."
  exit 0
fi
exec "$server" "$@"
