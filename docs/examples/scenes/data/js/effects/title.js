// The running scene's name in the middle of the screen, and a bar that fills over the scene.
// One effect serves both child scenes: it is initialised once and run for each.
Effect.define({
    run: function (name) {
        setTextDefaults();
        setDrawTextString(getSceneName());
        setTextSize(3, 3);
        alignTextCenter(1);
        drawText2d();

        var progress = getSceneProgressPercent();
        Draw.canvas(0, 1, 0, 1);
        glColor3f(1, 0.8, 0.4);
        glBegin(GL_QUADS);
        glVertex2f(0.2, 0.3);
        glVertex2f(0.2 + 0.6 * progress, 0.3);
        glVertex2f(0.2 + 0.6 * progress, 0.32);
        glVertex2f(0.2, 0.32);
        glEnd();
    }
});
