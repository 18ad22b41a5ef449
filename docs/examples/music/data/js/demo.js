// Music analysis: effects that follow the song without keyed beats.
var Demo = {
    settings: function () {
        windowSetTitle("Music");
        setPlaylistMusic("data/music/harbor.ogg");
        setPlaylistLength("0:04");
    },

    timeline: function () {
        addShader("quad", "data/shaders/quad.vs");
        addShader("spectrum", "data/shaders/bands.fs");
        addShaderProgram("spectrum");
        addShaderToProgramByName("spectrum", "quad");
        addShaderToProgramByName("spectrum", "spectrum");
        addPlayerEffect("bars", "data/js/effects/bars.js");
        addPlayerEffect("pulse", "data/js/effects/pulse.js");
        addPlayerScene("", "bars", "bars", "0:00", "0:04");
        addPlayerScene("", "pulse", "pulse", "0:01", "0:03");
    }
};
