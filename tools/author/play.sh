#!/usr/bin/env bash
# Builds the engine and plays the bundled demo in data/ (under Xvfb when there is no display).
# Extra arguments go to the engine, for example --tool or --resolution 1920x1080.
# With DEMOENGINE=path that engine is played as it is, without building.
set -euo pipefail
# The folders and files the switches name are taken from the working directory of the call.
arguments=()
while [ $# -gt 0 ]; do
  arguments+=("$1")
  case "$1" in
    --data|--capture|--file)
      [ $# -ge 2 ] && { arguments+=("$(realpath -m -- "$2")"); shift; } ;;
  esac
  shift
done
set -- "${arguments[@]}"
cd "$(dirname "$0")/../.."
engine="${DEMOENGINE:-}"
if [ -z "$engine" ]; then
  tools/dev/setup.sh
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
  cmake --build build/release
  engine=build/release/demoengine
fi
arguments=("$@")
if [ -z "${DISPLAY:-}" ]; then
  cat <<'TEXT'
play.sh: there is no display (DISPLAY is not set), so the demo plays under Xvfb, a virtual
display that nobody sees; the sound is not played either. To see the demo:
  - run this on a machine with a screen (or with ssh -X), or
  - make a video:     tools/author/play.sh --capture /tmp/frames   (it prints the ffmpeg command), or
  - a contact sheet:  tools/author/contact-sheet.sh [DEMO_FOLDER [OUTPUT.png]], or
  - one picture:      tools/author/screenshot.sh [TIME] [FILE.png]
TEXT
  # Nobody can answer the start-up menu on a virtual display.
  arguments=(--noMenu "${arguments[@]}")
  export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
fi
exec tools/dev/with-display.sh "$engine" "${arguments[@]}"
