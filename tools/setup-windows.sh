#!/usr/bin/env bash
# Installs the Debian packages that cross-build the Windows executable and run it
# under Wine, only those that are missing, so a second run is quick.
set -euo pipefail

PACKAGES=(
  g++-mingw-w64-x86-64 dpkg-dev make
  wine wine64
  xvfb xauth zip unzip xdotool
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
