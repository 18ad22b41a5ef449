// The hand-over drawn over two scenes: the picture of the scene that leaves, from the frame
// buffer it drew into (data/js/fades.js), crossfaded or wiped away as the scene runs.
Effect.define({
    init: function (name) {
        Fades.ensure();
    },

    run: function (name) {
        var fbo = Fades.ensure();
        var handover = null, scene = getSceneName();
        for (var i = 0; i < Fades.handovers.length; i++) {
            if ("fade." + Fades.handovers[i].to === scene) {
                handover = Fades.handovers[i];
            }
        }
        if (!handover || !fbo.color) {
            return;
        }
        Draw.canvas(0, 1, 0, 1);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        activateShaderProgram("fade");
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, fbo.color.id);
        glUniformi(getUniformLocation("image"), 0);
        glUniformf(getUniformLocation("progress"), getSceneProgressPercent());
        glUniformf(getUniformLocation("wipe"), handover.wipe);
        Draw.quad();
        glBindTexture(GL_TEXTURE_2D, 0);
        disableShaderProgram();
    }
});
