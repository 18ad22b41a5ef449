#!/usr/bin/env bash
# Builds the demo's web page into build/web (or OUT): index.html, the engine (demoengine.js and
# demoengine.wasm, built with emcc against the libraries of tools/web/web-deps.sh) and the demo's data
# as one preloaded package (demo.data with its loader demo.data.js). Any static web server plays
# it, for example: cd build/web && python3 -m http.server, then open http://localhost:8000/.
#   tools/web/build-web.sh [--data DIR] [--output OUT]
# DIR is a demo folder (the one that holds js/engine.js, what --data takes, or the one that holds
# it in data/); the bundled demo's data/ by default. The engine is built once in build/web-engine
# for every demo folder.
set -euo pipefail
usage() { sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'; }
top="$(cd "$(dirname "$0")/../.." && pwd)"
data="" output=""
while [ $# -gt 0 ]; do
  case "$1" in
    --data|--output)
      [ $# -ge 2 ] || { echo "build-web: $1 needs a value" >&2; usage >&2; exit 2; }
      case "$1" in --data) data="$2" ;; --output) output="$2" ;; esac
      shift 2 ;;
    -h|--help) usage; exit 0 ;;
    *) echo "build-web: unknown argument '$1'" >&2; usage >&2; exit 2 ;;
  esac
done
# Paths given relative to the working directory are taken from there.
if [ -n "$data" ]; then
  data="$(realpath -- "$data")"
  [ -f "$data/js/engine.js" ] || { [ -f "$data/data/js/engine.js" ] && data="$data/data"; }
  if [ ! -f "$data/js/engine.js" ]; then
    echo "build-web: '$data' holds no demo (no js/engine.js in it or in its data/)" >&2
    exit 1
  fi
else
  data="$top/data"
fi
output="$(realpath -m -- "${output:-$top/build/web}")"
cd "$top"
prefix=$(tools/web/web-deps.sh | tail -1)
source tools/web/emscripten-env.sh
mkdir -p build
emcmake cmake -S . -B build/web-engine -G Ninja -DCMAKE_BUILD_TYPE=Release -DDEMOENGINE_WEB_PREFIX="$prefix" \
  >build/web-engine.configure.log 2>&1 || { cat build/web-engine.configure.log; exit 1; }
cmake --build build/web-engine -j2 --target demoengine

stage="$output.new"
rm -rf "$stage"
mkdir -p "$stage"
cp build/web-engine/demoengine.js build/web-engine/demoengine.wasm tools/web/index.html "$stage/"
# The demo's files under /data in the page's file system, where the engine looks beside itself.
python3 /usr/share/emscripten/tools/file_packager.py "$stage/demo.data" --preload "$data@/data" \
  --js-output="$stage/demo.data.js" --no-heap-copy >"$stage/packager.log" 2>&1 ||
  { cat "$stage/packager.log"; exit 1; }
rm -f "$stage/packager.log"
rm -rf "$output"
mv "$stage" "$output"
bytes=$(cat "$output"/* | wc -c)
echo "build-web: $output: $(ls "$output" | tr '\n' ' ')($((bytes / 1024)) KiB)"
