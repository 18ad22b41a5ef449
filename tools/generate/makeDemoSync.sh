#!/usr/bin/env bash
# Keys the bundled demo's sync tracks (data/sync/sync_*.track) with the sync test editor, as an
# author would by hand: starts tools/synctesteditor, plays the demo in tool mode (under Xvfb when
# there is no display) so that it asks for its tracks, types the keys below and the editor's save
# command, and stops both. Rows are 8 a second (120 beats a minute, 4 rows a beat); a key's type
# says how the value goes on to the next key: 0 hold, 1 linear, 2 smooth.
# Builds the engine and the editor first (in $BUILD, default build/release).
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${BUILD:-build/release}"
if [ -z "${DISPLAY:-}" ]; then
  [ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
  cmake --build "$build" --target demoengine synctesteditor
  # A display of its own, so that the demo below is this script's own child.
  exec env BUILD="$build" tools/dev/with-display.sh "$0"
fi

KEYS='
key title.alpha 0 0 0
key title.alpha 12 0 2
key title.alpha 36 1 0
key title.alpha 84 1 2
key title.alpha 100 0 0
key title.aurora 0 0 2
key title.aurora 64 0.6 1
key title.aurora 104 1 0
key coast.zoom 104 0 0
key coast.zoom 168 0 2
key coast.zoom 212 1.4 0
key flight.position 200 0 2
key flight.position 256 0.55 1
key flight.position 304 1 0
key flight.lift 200 0.6 2
key flight.lift 256 0 2
key flight.lift 304 1.2 0
'

work="$(mktemp -d /tmp/demoengine-sync-XXXXXX)"
editor=""
demo=""
cleanup() {
  [ -n "$demo" ] && kill "$demo" 2>/dev/null || true
  [ -n "$editor" ] && kill "$editor" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkfifo "$work/commands"
"$build/tools/synctesteditor/synctesteditor" < "$work/commands" > "$work/editor.log" 2>&1 &
editor=$!
exec 3> "$work/commands"
sleep 0.5
SDL_AUDIODRIVER=dummy "$build/demoengine" --tool --noMenu --muteSound --resolution 320x180 \
  > "$work/demo.log" 2>&1 &
demo=$!
# The tracks are asked for when the effects start, while the demo loads.
for _ in $(seq 1 300); do
  [ "$(grep -c 'demo asked for track' "$work/editor.log" || true)" -ge 5 ] && break
  sleep 0.1
done
echo "pause 1" >&3
echo "$KEYS" | grep '^key' >&3
echo "save" >&3
sleep 2
echo "quit" >&3
exec 3>&-
wait "$editor" || true
editor=""
kill "$demo" 2>/dev/null || true
wait "$demo" 2>/dev/null || true
demo=""
if grep -q "not sent" "$work/editor.log"; then
  cat "$work/editor.log" >&2
  echo "makeDemoSync: some keys were not sent (is the demo asking for every track?)" >&2
  exit 1
fi
ls -l data/sync/
