// A full-screen quad coloured by the plasma program; its uniform follows the scene time.
Effect.define({
    run: function (name) {
        Draw.canvas(0, 1, 0, 1);
        activateShaderProgram("plasma");
        glUniformf(getUniformLocation("time"), getSceneTimeFromStart());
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
