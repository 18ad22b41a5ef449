// A 3DS model: the engine camera looks at it, and its keyframes play at 25 frames a second.
var Model = {};

Effect.define({
    init: function (name) {
        Model.beacon = loadObject("data/models/beacon.3ds");
        if (Model.beacon) {
            useObjectCamera(Model.beacon.ptr, 0);
        }
    },

    run: function (name) {
        if (!Model.beacon) {
            return;
        }
        var time = getSceneTimeFromStart();
        setCameraPerspective(45, getWindowScreenAreaAspectRatio(), 0.5, 100);
        setCameraPosition(7, 0, 2.5);
        setCameraLookAt(0, 0, 1.5);
        // The model sets its view up on top of the modelview matrix, so it starts from none.
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        drawObject(Model.beacon.ptr, "Camera01", time * 25, 1);
        viewReset();
    }
});
