// 3D objects: basic shapes under a light, then a 3DS model seen through its own camera.
var Demo = {
    settings: function () {
        windowSetTitle("Objects");
        setWindowScreenAreaAspectRatio(16, 9);
        setPlaylistLength("0:03");
    },

    timeline: function () {
        addPlayerEffect("shapes", "data/js/effects/shapes.js");
        addPlayerEffect("model", "data/js/effects/model.js");
        addPlayerScene("", "shapes", "shapes", "0:00", "0:02");
        addPlayerScene("", "model", "model", "0:02", "0:01");
    }
};
