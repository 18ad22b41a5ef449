#!/usr/bin/env bash
# Installs the Debian packages that build the web page (emcc, and the source tools that
# tools/web-deps.sh builds its libraries with) and test it in headless Chromium, only those
# that are missing, so a second run is quick.
set -euo pipefail

PACKAGES=(
  emscripten binaryen node-acorn dpkg-dev make
  chromium chromium-driver python3-selenium
)

missing=()
for package in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
if ! $sudo apt-get install -y --no-install-recommends "${missing[@]}"; then
  $sudo apt-get update
  $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
