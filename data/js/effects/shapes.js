// Shapes in the harbour: a cube, a sphere, a cylinder and a disk, drawn unlit through
// a camera that circles them and follows the sphere, and a tile sign on a frame object.
var Shapes = {};

Effect.define({
    init: function (name) {
        Shapes.cube = setObjectCubeData("shapes.cube");
        Shapes.sphere = setObjectSphereData("shapes.sphere", 0.6, 24, 16);
        Shapes.cylinder = setObjectCylinderData("shapes.cylinder", 0.3, 0.1, 1.4, 16, 2);
        Shapes.disk = setObjectDiskData("shapes.disk", 1.6, 2.2, 48, 2);
        Shapes.frame = loadObjectBasicShape("shapes.frame", "MATRIX");
        Shapes.tiles = Images.get("tiles.png");
        setObjectColor(Shapes.cube.ptr, 0.9, 0.5, 0.2, 1);
        setObjectColor(Shapes.sphere.ptr, 0.85, 0.85, 0.7, 1);
        setObjectColor(Shapes.cylinder.ptr, 0.3, 0.6, 0.9, 1);
        setObjectColor(Shapes.disk.ptr, 0.2, 0.3, 0.5, 0.6);
    },

    run: function (name) {
        var time = getSceneTimeFromStart();
        // The sphere moves first: the camera follows where it is in this frame.
        setObjectPosition(Shapes.sphere.ptr, 0, 0.3 * Math.sin(time * 2), 0);
        setCameraPerspective(45, getWindowScreenAreaAspectRatio(), 0.5, 100);
        setCameraPosition(Math.sin(time * 0.5) * 5, 1.5, Math.cos(time * 0.5) * 5);
        setCameraLookAt(0, 0, 0);
        setCameraTargetObject(Shapes.sphere.ptr);
        viewReset();

        drawObject(Shapes.sphere.ptr);

        setObjectPosition(Shapes.cube.ptr, 1.6, 0, 0);
        setObjectPivot(Shapes.cube.ptr, -1.6, 0, 0);
        setObjectRotation(Shapes.cube.ptr, time * 30, time * 50, 0, 1, 1, 0);
        drawObject(Shapes.cube.ptr);

        setObjectPosition(Shapes.cylinder.ptr, -1.6, -0.7, 0);
        setObjectRotation(Shapes.cylinder.ptr, 90, 0, 0, 1, 0, 0);
        drawObject(Shapes.cylinder.ptr);

        setObjectPosition(Shapes.disk.ptr, 0, -0.8, 0);
        setObjectRotation(Shapes.disk.ptr, 90, 0, time * 20, 1, 0, 1);
        drawObject(Shapes.disk.ptr);

        // The frame object leaves its transform in place for the sign drawn after it.
        setObjectPosition(Shapes.frame.ptr, 0, 1.4, 0);
        setObjectRotation(Shapes.frame.ptr, 0, time * 90, 0, 0, -1, 0);
        drawObject(Shapes.frame.ptr);
        var tiles = Shapes.tiles.ptr;
        setTextureDefaults(tiles);
        setTexturePerspective3d(tiles, 1);
        setTextureScale(tiles, 0.6, 0.6);
        drawTexture(tiles);

        setCameraTargetObject();
    }
});
