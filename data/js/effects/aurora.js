// Northern lights behind the shapes: a fragment shader over a full-screen quad,
// its uniforms following the demo time.
Effect.define({
    run: function (name) {
        var fadeIn = interpolateSmoothStep(getSceneProgressPercent() * 4, 0, 1);
        Draw.canvas(0, 1, 0, 1);
        activateShaderProgram("aurora");
        glUniformf(getUniformLocation("time"), getSceneTimeFromStart());
        glUniformf(getUniformLocation("intensity"), fadeIn);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex2f(0, 0);
        glTexCoord2f(1, 0);
        glVertex2f(1, 0);
        glTexCoord2f(1, 1);
        glVertex2f(1, 1);
        glTexCoord2f(0, 1);
        glVertex2f(0, 1);
        glEnd();
        disableShaderProgram();
    }
});
