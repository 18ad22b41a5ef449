#!/usr/bin/env bash
# Builds the engine and plays the bundled demo in data/ (under Xvfb when there is no display).
# Extra arguments go to the engine, for example --tool or --resolution 1920x1080.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/release
arguments=("$@")
if [ -z "${DISPLAY:-}" ]; then
  # Nobody can answer the start-up menu on a virtual display.
  arguments=(--noMenu "${arguments[@]}")
  export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
fi
exec tools/with-display.sh build/release/demoengine "${arguments[@]}"
