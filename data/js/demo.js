// The bundled demo: its settings and its timeline.
var Demo = {
    // Start-up settings; runs before the window exists.
    settings: function () {
        windowSetTitle("Quiet Harbor");
        setWindowScreenAreaAspectRatio(16, 9);
        setPlaylistMusic("data/music/harbor.ogg");
        setPlaylistLength("0:12");
        syncEditorSetRowsPerBeat(4);
    },

    // Effects and scenes, in drawing order: a later scene draws over an earlier one.
    timeline: function () {
        addPlayerEffect("horizon", "data/js/effects/horizon.js");
        addPlayerScene("", "horizon", "horizon", "0:00", "0:12");
    }
};
