// The demo's shader programs, declared for the GLOBALS effect to build.
var DemoShaders = {
    declare: function () {
        addShader("screen", "data/shaders/screen.vs");
        addShader("aurora", "data/shaders/aurora.fs");
        addShader("ripple", "data/shaders/ripple.fs");
        addShaderProgram("aurora");
        addShaderToProgramByName("aurora", "screen");
        addShaderToProgramByName("aurora", "aurora");
        addShaderProgram("ripple");
        addShaderToProgramByName("ripple", "screen");
        addShaderToProgramByName("ripple", "ripple");
    }
};
