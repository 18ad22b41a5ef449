// A sky that brightens over the scene: two colours blended down a full-screen quad.
Effect.define({
    init: function (name) {
        debugPrint("Effect " + name + " starts at " + getSceneStartTime() + " s");
    },

    run: function (name) {
        var p = getSceneProgressPercent();
        Draw.canvas(0, 1, 0, 1);
        glBegin(GL_QUADS);
        glColor3f(0.1 + 0.8 * p, 0.2 + 0.4 * p, 0.3);
        glVertex2f(0, 0);
        glVertex2f(1, 0);
        glColor3f(0.05, 0.1, 0.3 + 0.4 * p);
        glVertex2f(1, 1);
        glVertex2f(0, 1);
        glEnd();
    },

    deinit: function (name) {
        debugPrint("Effect " + name + " ends");
    }
});
