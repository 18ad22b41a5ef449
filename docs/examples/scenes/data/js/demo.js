// Scenes and times: a backdrop under everything, and a container scene whose two child
// scenes share one effect.
var Demo = {
    settings: function () {
        windowSetTitle("Scenes");
        setPlaylistLength("0:03");
    },

    timeline: function () {
        addPlayerEffect("backdrop", "data/js/effects/backdrop.js");
        addPlayerEffect("title", "data/js/effects/title.js");
        // From 0:00 for 3 seconds: an end without # is a duration.
        addPlayerScene("", "backdrop", "backdrop", "0:00", "0:03");
        // A scene without an effect holds child scenes; declared later, it draws over the backdrop.
        addPlayerScene("", "titles", undefined, "0:00", "#0:03");
        // Children: absolute times (# on the end), run only while the parent is active.
        addPlayerScene("titles", "Morning", "title", "0:00", "#0:01.5");
        addPlayerScene("titles", "Evening", "title", "0:01.5", "#0:03");
    }
};
