#!/usr/bin/env bash
# Takes a picture of a demo at a demo time, as the README shows the bundled one:
#   tools/author/screenshot.sh [--data DEMO_FOLDER] [TIME] [FILE.png]     (defaults: the bundled demo, 0:09, docs/demo.png)
# DEMO_FOLDER is the folder --data takes (tools/author/new-demo.sh makes one) or the one that holds it
# as data/. Builds the engine and grabscreen (in $BUILD, default build/release), plays the demo
# from TIME on a private Xvfb display, waits until it has started and grabs its window.
set -euo pipefail
data="${SCREENSHOT_DATA:-}"
if [ "${1:-}" = "--data" ]; then
  [ $# -ge 2 ] || { echo "screenshot: --data needs a demo folder" >&2; exit 2; }
  data="$(realpath -- "$2")"
  [ -d "$data/js" ] || { [ -d "$data/data/js" ] && data="$data/data"; }
  if [ ! -f "$data/js/engine.js" ]; then
    echo "screenshot: '$2' holds no demo (no js/engine.js in it or in its data/)" >&2
    exit 2
  fi
  shift 2
fi
# Paths given relative to the working directory are taken from there.
out="$(realpath -m -- "${2:-$(dirname "$0")/../../docs/demo.png}")"
cd "$(dirname "$0")/../.."
time="${1:-0:09}"
build="${BUILD:-build/release}"
width=960
height=540

if [ -z "${SCREENSHOT_ON_DISPLAY:-}" ]; then
  tools/dev/setup.sh
  [ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
  cmake --build "$build" --target demoengine grabscreen
  # A display of its own: nothing else covers the window.
  exec env SCREENSHOT_ON_DISPLAY=1 BUILD="$build" SCREENSHOT_DATA="$data" \
    xvfb-run --auto-servernum --server-args="-screen 0 1280x720x24 -noreset" "$0" "$time" "$out"
fi

dataArguments=()
[ -n "$data" ] && dataArguments=(--data "$data")
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
SDL_VIDEO_WINDOW_POS=0,0 SDL_AUDIODRIVER=dummy "$build/demoengine" --noMenu --muteSound --verbose \
  --resolution "${width}x${height}" --changePosition "$time" "${dataArguments[@]}" > "$log" 2>&1 &
pid=$!
for _ in $(seq 1 600); do
  grep -q "Demo started." "$log" && break
  kill -0 "$pid" 2>/dev/null || { cat "$log"; echo "screenshot: the demo ended before it started" >&2; exit 1; }
  sleep 0.1
done
sleep "${SCREENSHOT_DELAY:-1}"
"$build/tools/screenshot/grabscreen" 0 0 "$width" "$height" "$out"
kill "$pid"
wait "$pid" || true
echo "Wrote $out (demo time $time)"
