#!/usr/bin/env bash
# Captures a demo and lays one frame per second out as a contact sheet:
#   tools/author/contact-sheet.sh [DEMO_FOLDER [OUTPUT.png]]    (defaults: the bundled demo, docs/contact-sheet.png)
# DEMO_FOLDER is the folder that --data takes (it holds js/ and the rest of the demo's files,
# as tools/author/new-demo.sh makes it) or the one that holds it as data/; a demo without its own
# js/engine.js plays with the bundled one. Nothing is written into the demo folder. Builds the
# engine first (like tools/author/play.sh; with DEMOENGINE=path that engine is used as it is); runs
# under Xvfb when there is no display.
set -euo pipefail
if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
  sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'
  exit 0
fi
if [ $# -gt 2 ]; then
  echo "usage: tools/author/contact-sheet.sh [DEMO_FOLDER [OUTPUT.png]]" >&2
  exit 2
fi
folder="$(realpath "${1:-$(dirname "$0")/../..}")"
out="$(realpath -m "${2:-$(dirname "$0")/../../docs/contact-sheet.png}")"
if [ -d "$folder/data" ] && [ ! -d "$folder/js" ]; then
  folder="$folder/data"
elif [ ! -d "$folder/js" ]; then
  echo "contact-sheet: '$folder' holds no demo: give the folder that holds its js/ (or the one that holds its data/)" >&2
  exit 2
fi
cd "$(dirname "$0")/../.."
engine="${DEMOENGINE:-}"
if [ -z "$engine" ]; then
  tools/dev/setup.sh
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
  cmake --build build/release
  engine="$PWD/build/release/demoengine"
fi
work="$(mktemp -d /tmp/demoengine-contact-XXXXXX)"
trap 'rm -rf "$work"' EXIT
# The engine finds data/ beside its executable: a tree of links to the demo's files, beside a
# link to the engine, plays the folder as it is.
ln -s "$(realpath "$engine")" "$work/demoengine"
cp -rs "$folder" "$work/data"
if [ ! -e "$work/data/js/engine.js" ]; then
  echo "contact-sheet: '$folder/js/engine.js' is missing: using the bundled script library"
  mkdir -p "$work/data/js"
  cp data/js/engine.js "$work/data/js/engine.js"
fi
frames="$work/frames"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
# 30 frames per second, so that the effects step as they do when played; the sheet takes
# the frame in the middle of each second.
# NOTE: run from the link tree: the engine looks a data name up in the working folder first.
root="$PWD"
# The frames are removed at the end: the engine's command that would join them into a video is left out.
(cd "$work" && "$root/tools/dev/with-display.sh" "$work/demoengine" --noMenu --muteSound --resolution 480x270 \
  --captureFps 30 --capture "$frames") | sed '/^Capture: make the video with:$/d; /^ffmpeg -framerate /d' 
picked=()
for ((second = 0; ; second++)); do
  frame="$(printf '%s/frame_%05d.png' "$frames" $((second * 30 + 15)))"
  [ -f "$frame" ] || break
  picked+=("$frame")
done
if [ ${#picked[@]} -eq 0 ]; then
  echo "contact-sheet: the capture holds no frame in the middle of a second (is the demo shorter than 0.5 s?)" >&2
  exit 1
fi
mkdir -p "$(dirname "$out")"
tools/author/contactSheet.py "$out" 7 2 "${picked[@]}"
echo "Wrote $out from ${#picked[@]} frames."
