#!/usr/bin/env bash
# Installs the Debian packages the engine, its tests, benchmarks and fuzz targets need,
# only those that are missing, so a second run is quick.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build pkg-config
  libsdl1.2-dev libsdl-mixer1.2-dev libpng-dev lib3ds-dev duktape-dev libvorbis-dev libkissfft-dev
  libglu1-mesa-dev libgl1-mesa-dev libx11-dev
  libgtest-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth xdotool
  vorbis-tools parallel ccache glslang-tools
  libavcodec-dev libavformat-dev libswscale-dev libswresample-dev libavutil-dev ffmpeg
)

"$(dirname "$0")/install-missing.sh" "${PACKAGES[@]}"
