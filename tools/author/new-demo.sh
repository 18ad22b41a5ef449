#!/usr/bin/env bash
# Makes a new demo folder that plays at once with `demoengine --data DIR`: the script library,
# settings and timeline, one effect drawn by one shader program, and a placeholder music file.
# Usage: tools/author/new-demo.sh [--title TITLE] DIR   (DIR must not exist yet, or be empty)
# The window's caption is TITLE, or the folder's name.
set -euo pipefail

title=""
if [ $# -eq 3 ] && [ "$1" = "--title" ]; then
  title="$2"
  shift 2
fi
if [ $# -ne 1 ] || [ -z "$1" ]; then
  echo "usage: $0 [--title TITLE] DIR   (makes a new demo folder DIR; play it with demoengine --data DIR)" >&2
  exit 2
fi
target="$1"
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"

# An author's files are never overwritten: the folder must be new or empty.
if [ -e "$target" ] && { [ ! -d "$target" ] || [ -n "$(ls -A "$target")" ]; }; then
  echo "new-demo: '$target' already exists and is not an empty folder; nothing was written" >&2
  exit 1
fi

mkdir -p "$target/js/effects" "$target/shaders" "$target/music" "$target/sync"
folder="$(cd "$target" && pwd)"
title="${title:-$(basename "$folder")}"
# The caption as a script string: valid UTF-8 without control characters, its backslashes, quotes
# and line separators escaped.
title="$(printf '%s' "$title" | { iconv -f UTF-8 -t UTF-8 -c || true; } | tr -d '\000-\037\177')"
title="${title//\\/\\\\}"
title="${title//\"/\\\"}"
title="${title//$'\xe2\x80\xa8'/\\u2028}"
title="${title//$'\xe2\x80\xa9'/\\u2029}"
title="${title:-demo}"

# The engine evaluates js/engine.js of the demo folder: each demo keeps its own copy.
cp "$source_dir/data/js/engine.js" "$target/js/engine.js"
# Placeholder music (12 seconds at 120 beats per minute, written by tools/musicsynth).
cp "$source_dir/data/music/harbor.ogg" "$target/music/music.ogg"

cat > "$target/js/demo.js" <<EOF
// The demo's settings and timeline.
var Demo = {
    // Runs before the window opens: caption, shape of the picture, music and length.
    settings: function () {
        windowSetTitle("$title");
        setWindowScreenAreaAspectRatio(16, 9);
        setPlaylistMusic("data/music/music.ogg");
        setPlaylistLength("0:12");
        timerSetBeatsPerMinute(120);
    },

    // Shader programs, effects and the scenes that run them, in drawing order.
    timeline: function () {
        addShader("screen", "data/shaders/screen.vs");
        addShader("glow", "data/shaders/glow.fs");
        addShaderProgram("glow");
        addShaderToProgramByName("glow", "screen");
        addShaderToProgramByName("glow", "glow");
        addPlayerEffect("glow", "data/js/effects/glow.js");
        addPlayerScene("", "glow", "glow", "0:00", "0:12");
    }
};
EOF

cat > "$target/js/effects/glow.js" <<'EOF'
// A full-screen quad drawn by the glow program: a ring that pulses on every beat.
Effect.define({
    init: function (name) {
        debugPrint("Effect " + name + " is ready");
    },

    run: function (name) {
        var beat = timerGetCurrentBeat();
        Draw.canvas(0, 1, 0, 1);
        activateShaderProgram("glow");
        glUniformf(getUniformLocation("time"), getSceneTimeFromStart());
        glUniformf(getUniformLocation("pulse"), 1 - (beat - Math.floor(beat)));
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex2f(0, 0);
        glTexCoord2f(1, 0);
        glVertex2f(1, 0);
        glTexCoord2f(1, 1);
        glVertex2f(1, 1);
        glTexCoord2f(0, 1);
        glVertex2f(0, 1);
        glEnd();
        disableShaderProgram();
    },

    deinit: function (name) {
        debugPrint("Effect " + name + " ends");
    }
});
EOF

cat > "$target/shaders/screen.vs" <<'EOF'
// Passes the position and the first texture coordinates through.
void main()
{
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = ftransform();
}
EOF

cat > "$target/shaders/glow.fs" <<'EOF'
// A ring around the centre over a slowly turning gradient; pulse (1 on the beat, falling to 0)
// widens and brightens the ring.
uniform float time;
uniform float pulse;

void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec2 p = (uv - 0.5) * vec2(16.0 / 9.0, 1.0);
    float ring = exp(-abs(length(p) - 0.25 - 0.05 * pulse) * (40.0 - 20.0 * pulse));
    vec3 sky = vec3(0.1 + 0.1 * sin(time * 0.5 + uv.x * 3.0), 0.12, 0.25 + 0.1 * uv.y);
    gl_FragColor = vec4(sky + ring * vec3(1.0, 0.7, 0.3) * (0.6 + 0.4 * pulse), 1.0);
}
EOF

echo "New demo in '$folder'. Play it with:"
printf '  tools/author/play.sh --data %q\n' "$folder"
echo "and while you work on it, with --tool: saved scripts, shaders, images, models, splines and music reload by themselves."
