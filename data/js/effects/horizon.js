// A sky that darkens over the scene.
Effect.define({
    run: function (name) {
        var p = getSceneProgressPercent();
        debugPrint("horizon " + p);
    }
});
