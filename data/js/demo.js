// The bundled demo: its settings and its timeline.
var Demo = {
    // Start-up settings; runs before the window exists.
    settings: function () {
        windowSetTitle("Quiet Harbor");
        setWindowScreenAreaAspectRatio(16, 9);
        setPlaylistLength("0:32");
    },

    // Effects and scenes, in drawing order: a later scene draws over an earlier one.
    timeline: function () {
        addPlayerEffect("horizon", "data/js/effects/horizon.js");
        addPlayerScene("", "horizon", "horizon", "0:00", "0:12");
        addPlayerEffect("moonrise", "data/js/effects/moonrise.js");
        addPlayerScene("", "moonrise", "moonrise", "0:00", "0:12");
        addPlayerEffect("shapes", "data/js/effects/shapes.js");
        addPlayerScene("", "shapes", "shapes", "0:12", "0:22");
        addPlayerEffect("afterglow", "data/js/effects/afterglow.js");
        addPlayerScene("", "afterglow", "afterglow", "0:22", "0:32");
    }
};
