// The bundled demo: its settings and its timeline.
var Demo = {
    // Start-up settings; runs before the window exists.
    settings: function () {
        windowSetTitle("Quiet Harbor");
        setWindowScreenAreaAspectRatio(16, 9);
        setPlaylistMusic("data/music/harbor.ogg");
        setPlaylistLength("0:34");
        syncEditorSetRowsPerBeat(4);
    },

    // Effects and scenes, in drawing order: a later scene draws over an earlier one.
    timeline: function () {
        Images.preload(["moon.png", "harbor.png", "star.png", "tiles.png"]);
        addPlayerEffect("horizon", "data/js/effects/horizon.js");
        addPlayerEffect("lighthouse", "data/js/effects/lighthouse.js");
        addPlayerEffect("waves", "data/js/effects/waves.js");
        addPlayerScene("", "horizon", "horizon", "0:00", "0:12");
        addPlayerScene("", "harbour", undefined, "0:00", "0:12");
        addPlayerScene("harbour", "waves", "waves", "0:01", "#0:12");
        addPlayerScene("harbour", "lighthouse", "lighthouse", "0:04", "#0:12");
        addPlayerEffect("moonrise", "data/js/effects/moonrise.js");
        addPlayerScene("", "moonrise", "moonrise", "0:00", "0:12");
        addPlayerEffect("fireworks", "data/js/effects/fireworks.js");
        addPlayerScene("", "fireworks", "fireworks", "0:06", "#0:12");
        evalFile("data/js/shaders.js");
        DemoShaders.declare();
        addPlayerEffect("aurora", "data/js/effects/aurora.js");
        addPlayerScene("", "aurora", "aurora", "0:12", "0:08");
        addPlayerEffect("shapes", "data/js/effects/shapes.js");
        addPlayerScene("", "shapes", "shapes", "0:12", "0:20");
        addPlayerEffect("afterglow", "data/js/effects/afterglow.js");
        addPlayerScene("", "afterglow", "afterglow", "0:20", "0:28");
        addPlayerEffect("sketch", "data/js/effects/sketch.js");
        addPlayerScene("", "sketch", "sketch", "0:20", "0:08");
        addPlayerScene("", "aurora.beacon", "aurora", "0:28", "0:34");
        addPlayerEffect("beacon", "data/js/effects/beacon.js");
        addPlayerScene("", "beacon", "beacon", "0:28", "0:34");
    }
};
