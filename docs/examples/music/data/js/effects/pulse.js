// A disc that flashes on every beat and swells with the bass band.
Effect.define({
    run: function (name) {
        var sinceBeat = analysisGetTimeSinceBeat();
        var flash = sinceBeat < 0 ? 0 : Math.exp(-8 * sinceBeat);
        var radius = 0.15 + 0.25 * analysisGetBand(2) + 0.05 * flash;
        Draw.canvas(-16 / 9, 16 / 9, -1, 1);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glBegin(GL_TRIANGLE_FAN);
        glColor4f(1, 0.9, 0.6, 0.4 + 0.6 * flash);
        glVertex2f(0, 0.3);
        glColor4f(1, 0.4, 0.1, 0);
        for (var i = 0; i <= 48; i++) {
            var a = i / 48 * Math.PI * 2;
            glVertex2f(Math.cos(a) * radius, 0.3 + Math.sin(a) * radius);
        }
        glEnd();
    }
});
