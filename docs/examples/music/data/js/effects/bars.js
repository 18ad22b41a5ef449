// The spectrum as sixteen bars: the spectrum texture on unit 0, read by the shader.
var Bars = {};

Effect.define({
    init: function (name) {
        Bars.spectrum = analysisGetSpectrumTexture();
    },

    run: function (name) {
        Draw.canvas(0, 1, 0, 1);
        activateShaderProgram("spectrum");
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, Bars.spectrum.id);
        glUniformi(getUniformLocation("spectrum"), 0);
        glUniformf(getUniformLocation("loudness"), analysisGetLoudness());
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
        glBindTexture(GL_TEXTURE_2D, 0);
        disableShaderProgram();
    }
});
