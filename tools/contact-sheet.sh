#!/usr/bin/env bash
# Captures the bundled demo and lays one frame per second out as docs/contact-sheet.png.
# Builds the engine first (like tools/play.sh); runs under Xvfb when there is no display.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/release
frames="$(mktemp -d /tmp/demoengine-contact-XXXXXX)"
trap 'rm -rf "$frames"' EXIT
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
# 30 frames per second, so that the effects step as they do when played; the sheet takes
# the frame in the middle of each second.
tools/with-display.sh build/release/demoengine --noMenu --muteSound --resolution 480x270 \
  --captureFps 30 --capture "$frames"
picked=()
for ((second = 0; ; second++)); do
  frame="$(printf '%s/frame_%05d.png' "$frames" $((second * 30 + 15)))"
  [ -f "$frame" ] || break
  picked+=("$frame")
done
mkdir -p docs
tools/contactSheet.py docs/contact-sheet.png 7 2 "${picked[@]}"
echo "Wrote docs/contact-sheet.png from ${#picked[@]} frames."
