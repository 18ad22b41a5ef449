// The demo's shader programs, declared for the GLOBALS effect to build.
var DemoShaders = {
    // Fragment shaders over the pass-through vertex shader, each its own program.
    programs: ["sky", "blur", "fade"],

    declare: function () {
        addShader("screen", "data/shaders/screen.vs");
        for (var i = 0; i < DemoShaders.programs.length; i++) {
            var name = DemoShaders.programs[i];
            addShader(name, "data/shaders/" + name + ".fs");
            addShaderProgram(name);
            addShaderToProgramByName(name, "screen");
            addShaderToProgramByName(name, name);
        }
    }
};
