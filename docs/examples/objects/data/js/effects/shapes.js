// A lit sphere and a turning cube, with the engine camera circling them.
var Shapes = {};

Effect.define({
    init: function (name) {
        Shapes.sphere = setObjectSphereData("example.sphere", 0.7, 32, 16);
        Shapes.cube = setObjectCubeData("example.cube");
        setObjectColor(Shapes.sphere.ptr, 0.9, 0.85, 0.7, 1);
        setObjectColor(Shapes.cube.ptr, 0.9, 0.4, 0.2, 1);
    },

    run: function (name) {
        var time = getSceneTimeFromStart();
        setCameraPerspective(45, getWindowScreenAreaAspectRatio(), 0.5, 100);
        setCameraPosition(Math.sin(time) * 5, 1.5, Math.cos(time) * 5);
        setCameraLookAt(0, 0, 0);
        viewReset();

        lightInit(0);
        lightSetPosition(0, 3, 4, 5);
        lightSetDiffuseColor(0, 1, 0.95, 0.8, 1);
        lightSetOn(0);
        drawObject(Shapes.sphere.ptr);

        setObjectPosition(Shapes.cube.ptr, 1.8, 0, 0);
        setObjectRotation(Shapes.cube.ptr, time * 40, time * 70, 0, 1, 1, 0);
        drawObject(Shapes.cube.ptr);
        lightSetOff(0);
    }
});
