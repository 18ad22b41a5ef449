// A plain background whose colour follows the demo time, not the scene.
Effect.define({
    run: function (name) {
        var beat = timerGetCurrentBeat();
        var pulse = 0.5 + 0.5 * Math.cos(beat * Math.PI * 2);
        Draw.canvas(0, 1, 0, 1);
        glBegin(GL_QUADS);
        glColor3f(0.1, 0.1 + 0.1 * pulse, 0.2);
        glVertex2f(0, 0);
        glVertex2f(1, 0);
        glVertex2f(1, 1);
        glVertex2f(0, 1);
        glEnd();
    }
});
