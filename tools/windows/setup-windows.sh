#!/usr/bin/env bash
# Installs the Debian packages that cross-build the Windows executable and run it
# under Wine, only those that are missing, so a second run is quick.
set -euo pipefail

PACKAGES=(
  g++-mingw-w64-x86-64 dpkg-dev make
  wine wine64
  xvfb xauth zip unzip xdotool
)

"$(dirname "$0")/../dev/install-missing.sh" "${PACKAGES[@]}"
