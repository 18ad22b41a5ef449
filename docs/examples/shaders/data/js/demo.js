// Shaders: files declared in the timeline, built by the engine while the demo loads.
var Demo = {
    settings: function () {
        windowSetTitle("Shaders");
        setPlaylistLength("0:02");
    },

    timeline: function () {
        addShader("quad", "data/shaders/quad.vs");
        addShader("plasma", "data/shaders/plasma.fs");
        addShaderProgram("plasma");
        addShaderToProgramByName("plasma", "quad");
        addShaderToProgramByName("plasma", "plasma");
        addPlayerEffect("plasma", "data/js/effects/plasma.js");
        addPlayerScene("", "plasma", "plasma", "0:00", "0:02");
    }
};
