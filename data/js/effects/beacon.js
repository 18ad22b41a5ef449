// The beacon: a tiled tower under a red roof, a 3DS model of our own making
// (tools/model3ds writes data/models/beacon.3ds), lit by its own two lights. The
// engine camera circles it while its lamp turns through the model's keyframes.
var Beacon = {
    framesPerSecond: 25
};

Effect.define({
    init: function (name) {
        Beacon.model = loadObject("data/models/beacon.3ds");
        if (Beacon.model) {
            useObjectCamera(Beacon.model.ptr, 0);
        }
    },

    run: function (name) {
        if (!Beacon.model) {
            return;
        }
        var time = getSceneTimeFromStart();
        // The model stands on its z axis, so the camera circles in x and y.
        var angle = time * 0.6;
        setCameraPerspective(45, getWindowScreenAreaAspectRatio(), 0.5, 100);
        setCameraPosition(Math.cos(angle) * 7, Math.sin(angle) * 7, 2.5 + Math.sin(time * 0.5));
        setCameraLookAt(0, 0, 1.5);
        // The model sets its view up on top of the modelview matrix, so it starts from none.
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        drawObject(Beacon.model.ptr, "Camera01", time * Beacon.framesPerSecond, 1);
        viewReset();
    }
});
