// The night over the sea that several scenes stand in front of: the sky shader
// (data/shaders/sky.fs) and stars drawn in one batch, twinkling with the high bands of the music.
var Sky = {
    starCount: 140,

    // Scatters the stars with a small fixed generator, so every run looks the same.
    init: function () {
        if (Sky.star) {
            return;
        }
        Sky.star = Images.get("star.png");
        Sky.positions = new Float32Array(Sky.starCount * 3);
        Sky.sizes = new Float32Array(Sky.starCount * 2);
        Sky.colours = new Float32Array(Sky.starCount * 4);
        Sky.phases = [];
        var seed = 4242;
        for (var i = 0; i < Sky.starCount; i++) {
            seed = (seed * 1103515245 + 12345) % 2147483648;
            var x = seed % 10000 / 10000;
            seed = (seed * 1103515245 + 12345) % 2147483648;
            var y = seed % 10000 / 10000;
            Sky.positions[i * 3] = x * getScreenWidth();
            Sky.positions[i * 3 + 1] = (0.4 + 0.6 * y * y) * getScreenHeight();
            Sky.phases.push((seed >> 8) % 628 / 100);
        }
    },

    // Draws the sky as the options say: time (seconds), aurora and glow (0 to 1), moon (its place,
    // [x, y] in screen fractions), stars (their brightness, 0 to 1), shade (a factor on the whole,
    // default 1) and horizon (its height in screen fractions, default 0.36).
    draw: function (o) {
        var shade = o.shade === undefined ? 1 : o.shade;
        Draw.canvas(0, 1, 0, 1);
        activateShaderProgram("sky");
        glUniformf(getUniformLocation("time"), o.time);
        glUniformf(getUniformLocation("aurora"), o.aurora);
        glUniformf(getUniformLocation("glow"), o.glow);
        glUniformf(getUniformLocation("moon"), o.moon[0], o.moon[1]);
        glUniformf(getUniformLocation("horizon"), o.horizon === undefined ? 0.36 : o.horizon);
        analysisSetSpectrumUniform("bands");
        glColor4f(shade, shade, shade, 1);
        Draw.quad();
        disableShaderProgram();
        glColor4f(1, 1, 1, 1);
        if (o.stars > 0) {
            Sky.drawStars(o.time, o.stars * shade, o.horizon === undefined ? 0.36 : o.horizon);
        }
    },

    // The stars above the horizon (in screen fractions), their size following the music's highest bands.
    drawStars: function (time, brightness, horizon) {
        var sparkle = analysisGetBand(13) + analysisGetBand(14);
        for (var i = 0; i < Sky.starCount; i++) {
            var twinkle = 0.55 + 0.45 * Math.sin(time * 2.3 + Sky.phases[i] * 3);
            var size = (10 + 10 * twinkle + 8 * sparkle) * (0.6 + (i % 5) * 0.15);
            Sky.sizes[i * 2] = size;
            Sky.sizes[i * 2 + 1] = size;
            Sky.colours[i * 4] = 1;
            Sky.colours[i * 4 + 1] = 0.95;
            Sky.colours[i * 4 + 2] = 0.85 + 0.15 * (i % 3) / 2;
            var above = Sky.positions[i * 3 + 1] / getScreenHeight() - horizon;
            Sky.colours[i * 4 + 3] = brightness * (0.35 + 0.65 * twinkle) * Math.max(0, Math.min(1, above * 20));
        }
        var star = Sky.star.ptr;
        setTextureDefaults(star);
        setTextureCenterAlignment(star, 0);
        setTextureBlendFunc(star, GL_SRC_ALPHA, GL_ONE);
        drawTextureBatch(star, Sky.starCount, Sky.positions, Sky.sizes, null, Sky.colours);
    }
};
