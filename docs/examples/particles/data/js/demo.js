// Particles and splines: sparks from an emitter that circles the screen,
// and a line drawing that draws itself.
var Demo = {
    settings: function () {
        windowSetTitle("Particles and splines");
        setPlaylistLength("0:02");
    },

    timeline: function () {
        addPlayerEffect("sparks", "data/js/effects/sparks.js");
        addPlayerEffect("drawing", "data/js/effects/drawing.js");
        addPlayerScene("", "drawing", "drawing", "0:00", "0:02");
        addPlayerScene("", "sparks", "sparks", "0:00", "0:02");
    }
};
