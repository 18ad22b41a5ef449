// A spline file made with the spline editor, drawn a little further each frame.
var Drawing = {};

Effect.define({
    init: function (name) {
        Drawing.lines = loadSplineContainerFromFile("data/splines/lighthouse.dat");
    },

    run: function (name) {
        // The editor's coordinates are window pixels from the bottom left: a 640 x 360 canvas.
        perspective2dBegin(640, 360);
        glColor3f(0.9, 0.9, 1.0);
        drawSplineContainer(Drawing.lines.ptr, 0, getSceneProgressPercent());
        perspective2dEnd();
    }
});
