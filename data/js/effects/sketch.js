// A sketch drawn line by line: a sailing boat on the waves and the lighthouse, from spline
// files, each drawn from its start to the scene's progress so the lines grow as it runs.
Effect.define({
    init: function (name) {
        this.boat = loadSplineContainerFromFile("data/splines/boat.dat");
        this.lighthouse = loadSplineContainerFromFile("data/splines/lighthouse.dat");
    },

    run: function (name) {
        var progress = Math.min(1, getSceneProgressPercent() * 1.25);
        perspective2dBegin(640, 360);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_LINE_SMOOTH);
        glColor4f(1.0, 0.95, 0.85, 0.9);
        drawSplineContainer(this.boat.ptr, 0, progress);
        glColor4f(1.0, 0.85, 0.5, 0.9);
        drawSplineContainer(this.lighthouse.ptr, 0, Math.max(0, progress * 1.5 - 0.5));
        glDisable(GL_LINE_SMOOTH);
        glDisable(GL_BLEND);
        glColor4f(1, 1, 1, 1);
        glLineWidth(1);
        perspective2dEnd();
    }
});
