// The coast drawn line by line: the spline file data/splines/coast.dat (written by
// tools/generate/makeDemoSplines.py on the spline editor's 640 x 360 canvas) draws itself over the
// darkened night, with a soft glow around the lines (data/js/glow.js). Waves roll in under it,
// brighter on every beat of the music from the build on, and the sync track coast.zoom moves in
// on the lighthouse.
var Coast = {
    lamp: [160, 280],   // the lamp in the drawing's pixels
    drawSeconds: 8      // how long the drawing takes
};

Effect.define({
    init: function (name) {
        Sky.init();
        Coast.lines = loadSplineContainerFromFile("data/splines/coast.dat");
        Coast.zoom = syncEditorGetTrack("coast.zoom");
        Glow.init("coast");
    },

    deinit: function (name) {
        Glow.deinit("coast");
    },

    run: function (name) {
        var time = getSceneTimeFromStart(), end = Math.min(1, time / Coast.drawSeconds);
        var zoom = 1 + Math.max(0, syncEditorGetTrackCurrentValue(Coast.zoom.ptr));
        Glow.render("coast", function () {
            Coast.canvas(zoom);
            glColor4f(0.5, 0.75, 1.0, 1);
            Coast.drawLines(end);
            perspective2dEnd();
        });
        Fades.run(function () {
            Sky.draw({time: time + 13, aurora: 0.15, glow: 0, moon: [0.85, 0.8], stars: 0.5, shade: 0.45});
            Glow.add("coast", 0.9);
            Coast.canvas(zoom);
            Coast.drawWaves(time);
            glColor4f(1.0, 0.95, 0.85, 0.95);
            Coast.drawLines(end);
            Coast.drawBeams(time);
            perspective2dEnd();
        });
    }
});

// The drawing's 640 x 360 canvas, zoomed about a point under the lamp (end with perspective2dEnd).
Coast.canvas = function (zoom) {
    perspective2dBegin(640, 360);
    glTranslatef(Coast.lamp[0], Coast.lamp[1] - 60, 0);
    glScalef(zoom, zoom, 1);
    glTranslatef(-Coast.lamp[0], -(Coast.lamp[1] - 60), 0);
};

// The line drawing up to fraction end, in the current colour.
Coast.drawLines = function (end) {
    if (!Coast.lines.ptr) {
        return;
    }
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    drawSplineContainer(Coast.lines.ptr, 0, end);
};

// Rows of waves rolling in along the bottom; every beat the music's analysis finds lights them.
Coast.drawWaves = function (time) {
    var sinceBeat = analysisGetTimeSinceBeat();
    var flash = sinceBeat < 0 ? 0 : Math.exp(-5 * sinceBeat);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glLineWidth(2);
    for (var row = 0; row < 6; row++) {
        var y = 12 + row * 20;
        glColor4f(0.35, 0.6, 0.9, (0.12 + 0.4 * flash) * (1 - row / 7) * Math.min(1, time));
        glBegin(GL_LINE_STRIP);
        for (var i = 0; i <= 64; i++) {
            var x = 300 + i * 340 / 64;
            glVertex2f(x, y + 3 * Math.sin(x * 0.05 + time * (1.2 + row * 0.2) + row));
        }
        glEnd();
    }
    glLineWidth(1);
};

// Once the drawing stands, the lamp lights: a warm glow and two beams that sweep slowly.
Coast.drawBeams = function (time) {
    var light = Math.max(0, Math.min(1, (time - Coast.drawSeconds) / 1.5));
    if (light <= 0) {
        return;
    }
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glPushMatrix();
    glTranslatef(Coast.lamp[0], Coast.lamp[1], 0);
    glBegin(GL_TRIANGLE_FAN);
    glColor4f(1, 0.85, 0.5, 0.6 * light);
    glVertex2f(0, 0);
    glColor4f(1, 0.6, 0.2, 0);
    for (var i = 0; i <= 32; i++) {
        var a = i / 32 * Math.PI * 2;
        glVertex2f(Math.cos(a) * 22, Math.sin(a) * 22);
    }
    glEnd();
    var sweep = Math.sin(time * 0.8) * 12;
    for (var b = 0; b < 2; b++) {
        glPushMatrix();
        glRotatef(sweep + (b ? 180 : 0) + 8, 0, 0, 1);
        glBegin(GL_TRIANGLES);
        glColor4f(1, 0.9, 0.6, 0.35 * light);
        glVertex2f(0, 0);
        glColor4f(1, 0.9, 0.6, 0);
        glVertex2f(520, 40);
        glVertex2f(520, -40);
        glEnd();
        glPopMatrix();
    }
    glPopMatrix();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
};
