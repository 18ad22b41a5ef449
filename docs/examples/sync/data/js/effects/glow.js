// A disc whose size follows the sync track "glow.pulse" (data/sync/sync_glow.pulse.track).
var Glow = {};

Effect.define({
    init: function (name) {
        Glow.pulse = syncEditorGetTrack("glow.pulse");
    },

    run: function (name) {
        var pulse = syncEditorGetTrackCurrentValue(Glow.pulse.ptr);
        var radius = 0.15 + 0.1 * pulse;
        Draw.canvas(-16 / 9, 16 / 9, -1, 1);
        glBegin(GL_TRIANGLE_FAN);
        glColor3f(1, 0.8, 0.4);
        glVertex2f(0, 0);
        glColor3f(0.6, 0.2, 0.1);
        for (var i = 0; i <= 48; i++) {
            var a = i / 48 * Math.PI * 2;
            glVertex2f(Math.cos(a) * radius, Math.sin(a) * radius);
        }
        glEnd();
    }
});
