// Lines of waves rolling towards the shore, brighter with the beat.
Effect.define({
    run: function (name) {
        var t = getSceneTimeFromStart();
        var beat = timerGetCurrentBeat();
        var pulse = 1 - (beat - Math.floor(beat));
        Draw.canvas(0, 1, 0, 1);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glLineWidth(2);
        for (var row = 0; row < 8; row++) {
            var y = 0.04 + row * 0.038;
            glColor4f(0.5, 0.7, 0.9, 0.15 + 0.35 * pulse * (1 - row / 8));
            glBegin(GL_LINE_STRIP);
            for (var i = 0; i <= 64; i++) {
                var x = i / 64;
                glVertex2f(x, y + 0.008 * Math.sin(x * 18 + t * (1.5 + row * 0.2) + row));
            }
            glEnd();
        }
        glDisable(GL_BLEND);
    }
});
