// The smallest demo: its settings and a timeline of one scene.
var Demo = {
    // Runs before the window opens: caption, shape of the picture, length.
    settings: function () {
        windowSetTitle("First light");
        setWindowScreenAreaAspectRatio(16, 9);
        setPlaylistLength("0:02");
    },

    // Declares the effects and the scenes that run them.
    timeline: function () {
        addPlayerEffect("dawn", "data/js/effects/dawn.js");
        addPlayerScene("", "dawn", "dawn", "0:00", "0:02");
    }
};
