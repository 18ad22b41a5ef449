#!/usr/bin/env bash
# Builds the web page of the bundled demo (tools/web/build-web.sh; the libraries are built once per
# machine and cached, the engine builds incrementally) and a page of a fixture demo whose effect
# fails, and checks them in headless Chromium (tools/web/webPageTest.py): the demo plays to its end with
# its music's clock advancing, frames at ten chosen demo times match the Linux capture of the same
# times within a bound of differing pixels, and a script error shows its file and line in the
# page's log. Needs the Linux test build (build/test, made by tools/dev/test.sh) for the capture.
#   tools/web/test-web.sh [CHECK...]    (play, frames, error; all by default)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
linux=${DEMOENGINE_LINUX_BUILD:-$root/build/test}
tools/web/setup-web.sh
begin=$SECONDS

# The demo times compared, two in each scene (see data/js/demo.js), on the capture's whole seconds.
TIMES=2,8,16,22,28,34,42,48,56,61
CAPTURE_START=2
CAPTURE_END=0:62
RESOLUTION=640x360
# The share of each frame's pixels that may differ from Linux (by more than a rounding), measured
# with a margin: the sky, the lettering, the glows, the fireworks and the credits draw the same GL
# work as Linux and differ below 0.2 %; the lighthouse model's lighting is the emulation's (under 2 %);
# the coast's wide lines are the engine's own triangles in the browser, whose edges and the glow
# around them differ from Mesa's by a few levels (9 to 20 %).
PIXEL_FRACTION=0.01,0.01,0.12,0.24,0.02,0.03,0.01,0.01,0.01,0.01

work=$(mktemp -d "${TMPDIR:-/tmp}/demoengine-webtest.XXXXXX")
trap 'rm -rf "$work"' EXIT

tools/web/build-web.sh --output build/web
# The fixture: one effect that fails at line 5 of its file, every frame.
mkdir -p "$work/error/js/effects"
cp data/js/engine.js "$work/error/js/"
cat >"$work/error/js/demo.js" <<'EOF'
var Demo = {
 settings: function () { windowSetTitle('Broken harbor'); setPlaylistLength('0:02'); },
 timeline: function () {
  addPlayerEffect('effect', 'data/js/effects/effect.js');
  addPlayerScene('', 'effect', 'effect', '0:00', '0:02');
 }
};
EOF
cat >"$work/error/js/effects/effect.js" <<'EOF'
// Draws nothing: line 5 names what does not exist.
Effect.define({
    run: function (name) {
        var ok = 1;
        notDefined.draw();
    }
});
EOF
tools/web/build-web.sh --data "$work/error" --output "$work/error-page" >/dev/null
echo "web test: pages built in $((SECONDS - begin)) s; the bundled demo's page is $(du -sk build/web | cut -f1) KiB:"
ls -l build/web | awk 'NR > 1 { printf "  %-16s %9d bytes\n", $9, $5 }'

# The Linux capture of the same times, at the page's size.
(cd "$linux" && SDL_AUDIODRIVER=dummy timeout 900 "$root/tools/dev/with-display.sh" ./demoengine --noMenu --muteSound \
   --resolution "$RESOLUTION" --capture "$work/linux" --captureFps 1 --changePosition "0:0$CAPTURE_START" \
   --captureEnd "$CAPTURE_END" >"$work/linux.log" 2>&1) || { tail -20 "$work/linux.log"; exit 1; }

# The same passage as the page's play check, on Linux, for the frames per second side by side: the
# optimised build of the benchmarks when there is one (the page's engine is optimised too).
release=$root/build/bench/demoengine
[ -x "$release" ] || release=$linux/demoengine
(cd "$(dirname "$release")" && SDL_AUDIODRIVER=dummy timeout 300 "$root/tools/dev/with-display.sh" "$release" --noMenu \
   --muteSound --verbose --changePosition 0:58 >"$work/linux-play.log" 2>&1) || { tail -20 "$work/linux-play.log"; exit 1; }
echo "web test: Linux ($release), 0:58 to the end: $(grep -o 'Drew .* frames per second' "$work/linux-play.log")"

# Debian's Python, which has Debian's Selenium.
/usr/bin/python3 tools/web/webPageTest.py --page build/web --error-page "$work/error-page" --linux-capture "$work/linux" \
  --times "$TIMES" --capture-start "$CAPTURE_START" --capture-fps 1 --resolution "$RESOLUTION" \
  --pixel-fraction "$PIXEL_FRACTION" ${DEMOENGINE_WEB_KEEP:+--keep "$DEMOENGINE_WEB_KEEP"} "$@"
echo "web test: done in $((SECONDS - begin)) s"
