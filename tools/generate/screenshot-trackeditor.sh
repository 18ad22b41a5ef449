#!/usr/bin/env bash
# Takes the guide's picture of the track editor: the bundled demo (a copy of its data) in tool
# mode, paused at a demo time, with the editor opened by real key presses:
#   tools/generate/screenshot-trackeditor.sh [TIME] [FILE.png]     (defaults: 0:09, docs/trackeditor.png)
# Builds the engine and grabscreen (in $BUILD, default build/release) and runs on a private Xvfb display.
set -euo pipefail
cd "$(dirname "$0")/../.."
time="${1:-0:09}"
out="${2:-docs/trackeditor.png}"
build="${BUILD:-build/release}"
width=960
height=540

if [ -z "${SCREENSHOT_ON_DISPLAY:-}" ]; then
  tools/dev/setup.sh
  [ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
  cmake --build "$build" --target demoengine grabscreen
  exec env SCREENSHOT_ON_DISPLAY=1 BUILD="$build" \
    xvfb-run --auto-servernum --server-args="-screen 0 1280x720x24 -noreset" "$0" "$time" "$out"
fi

work="$(mktemp -d)"
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
cp -r data "$work/data"
log="$work/log"
SDL_VIDEO_WINDOW_POS=0,0 SDL_AUDIODRIVER=dummy "$build/demoengine" --tool --noMenu --muteSound \
  --data "$work/data" --resolution "${width}x${height}" --changePosition "$time" > "$log" 2>&1 &
pid=$!
# Waits until the log holds a line, or gives up with the log.
wait_for() {
  for _ in $(seq 1 600); do
    grep -q "$1" "$log" && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  cat "$log"
  echo "screenshot: no '$1' in the log" >&2
  exit 1
}
wait_for "Demo started."
window="$(xdotool search --sync --pid "$pid" | head -n 1)"
xdotool key --window "$window" ctrl+3
wait_for "Demo paused."
xdotool key --window "$window" ctrl+e
wait_for "Track editor shown"
xdotool key --window "$window" Right Down Down
sleep "${SCREENSHOT_DELAY:-1}"
"$build/tools/screenshot/grabscreen" 0 0 "$width" "$height" "$out"
echo "Wrote $out (demo time $time, track editor open)"
