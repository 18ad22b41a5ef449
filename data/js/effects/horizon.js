// A sky that moves from dusk to night over a dark sea, with a low sun that sets.
// The sync tracks horizon.brightness and horizon.pulse light the sky and flash the sun on the beat.
var horizonBrightness, horizonPulse;

Effect.define({
    init: function (name) {
        horizonBrightness = syncEditorGetTrack("horizon.brightness");
        horizonPulse = syncEditorGetTrack("horizon.pulse");
    },

    run: function (name) {
        var p = getSceneProgressPercent();
        var light = syncEditorGetTrackCurrentValue(horizonBrightness.ptr);
        var pulse = syncEditorGetTrackCurrentValue(horizonPulse.ptr);
        Draw.canvas(0, 1, 0, 1);

        glBegin(GL_QUADS);
        glColor3f((0.9 - 0.7 * p) * light, (0.45 - 0.35 * p) * light, 0.3 * light);
        glVertex2f(0, 0.35);
        glVertex2f(1, 0.35);
        glColor3f(0.1, 0.1 - 0.05 * p, 0.35 - 0.2 * p);
        glVertex2f(1, 1);
        glVertex2f(0, 1);
        glEnd();

        var sunY = 0.55 - 0.3 * p;
        var radius = 0.08 + 0.02 * pulse;
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glBegin(GL_TRIANGLE_FAN);
        glColor4f(1.0, 0.8, 0.4, 0.7 + 0.3 * pulse);
        glVertex2f(0.5, sunY);
        glColor4f(1.0, 0.4, 0.1, 0.0);
        for (var i = 0; i <= 48; i++) {
            var a = i / 48 * Math.PI * 2;
            glVertex2f(0.5 + Math.cos(a) * radius, sunY + Math.sin(a) * radius * 16 / 9);
        }
        glEnd();
        glDisable(GL_BLEND);

        glBegin(GL_QUADS);
        glColor3f(0.02, 0.05, 0.1);
        glVertex2f(0, 0);
        glVertex2f(1, 0);
        glColor3f(0.1, 0.15 - 0.1 * p, 0.25 - 0.1 * p);
        glVertex2f(1, 0.35);
        glVertex2f(0, 0.35);
        glEnd();
    }
});
