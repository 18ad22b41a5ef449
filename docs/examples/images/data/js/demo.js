// Images: announced while the demo loads, decoded on worker threads when there are any.
var Demo = {
    settings: function () {
        windowSetTitle("Images");
        setPlaylistLength("0:02");
    },

    timeline: function () {
        Images.preload(["moon.png", "star.png"]);
        addPlayerEffect("night", "data/js/effects/night.js");
        addPlayerScene("", "night", "night", "0:00", "0:02");
    }
};
