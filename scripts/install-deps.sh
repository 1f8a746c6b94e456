#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only when missing.
set -euo pipefail

PACKAGES=(
  g++ cmake make ninja-build pkg-config lld
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  qtbase5-dev qttools5-dev libqt5svg5-dev libqt5webkit5-dev qt5-image-formats-plugins
  libboost-thread-dev libboost-regex-dev libboost-date-time-dev libboost-system-dev
  libxml2-dev
  clang libclang-rt-14-dev clang-format
  fonts-dejavu-core fonts-liberation2
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages: ${missing[*]}" >&2
  echo "Run as root, or install them with apt-get." >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends "${missing[@]}"
