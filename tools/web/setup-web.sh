#!/usr/bin/env bash
# Installs the Debian packages that build the web page (emcc, and the source tools that
# tools/web/web-deps.sh builds its libraries with) and test it in headless Chromium, only those
# that are missing, so a second run is quick.
set -euo pipefail

PACKAGES=(
  emscripten binaryen node-acorn dpkg-dev make
  chromium chromium-driver python3-selenium
)

"$(dirname "$0")/../dev/install-missing.sh" "${PACKAGES[@]}"
