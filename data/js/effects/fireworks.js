// Fireworks over the harbour, one burst on every beat of the song's peak: a particle container
// of soft sparks whose start callback places each burst and throws its sparks outwards, over the
// town's skyline. The container is made while the demo loads, and its first sparks live until the
// scene starts, so that nothing restarts (and no callback runs) before the fireworks are seen.
// The sparks glow (data/js/glow.js), and the horizon warms on the beat.
var Fireworks = {
    start: 37.5,   // the demo time the scene starts at in data/js/demo.js (the bursts wait for it)
    palette: [[1.0, 0.55, 0.25], [0.45, 0.75, 1.0], [1.0, 0.88, 0.45], [0.9, 0.45, 0.9], [0.5, 1.0, 0.6]]
};

// The place of the burst of a beat, in screen fractions, from a small hash of its number.
Fireworks.burstAt = function (beat) {
    var h = (beat * 2654435761) % 4294967296;
    return [0.15 + 0.7 * (h % 1000) / 1000, 0.58 + 0.3 * (Math.floor(h / 1024) % 1000) / 1000];
};

// The beat of the demo time the clock reads (in a callback, the simulation step's time).
Fireworks.beat = function () {
    return Math.floor((getSceneStartTime() + getSceneTimeFromStart()) * 2 + 1e-6);
};

// Start callback: a spark thrown from the burst in a random direction, in the burst's colour.
function fireworksSpark(container, particle) {
    var beat = Fireworks.beat(), at = Fireworks.burstAt(beat);
    var x = at[0] * getScreenWidth(), y = at[1] * getScreenHeight();
    var angle = timeRandom() * Math.PI * 2, reach = 90 + 170 * Math.sqrt(timeRandom());
    var cos = Math.cos(angle), sin = Math.sin(angle);
    setParticlePositionRange(particle.ptr, x + cos * 12, y + sin * 12, 0, x + cos * reach, y + sin * reach - 70, 0);
    setParticleScaleRange(particle.ptr, 1.1, 1.1, 1, 0.3, 0.3, 1);
    var colour = Fireworks.palette[beat % Fireworks.palette.length], tint = 0.8 + 0.2 * timeRandom();
    setParticleColor(particle.ptr, colour[0] * tint, colour[1] * tint, colour[2] * tint, 1);
}

// The sparks themselves, added to what is under them.
Fireworks.drawSparks = function () {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    drawParticleContainer(Fireworks.sparks.ptr);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
};

// The skyline along the horizon.
Fireworks.drawSkyline = function () {
    var harbor = Fireworks.harbor.ptr;
    setTextureDefaults(harbor);
    setTextureCenterAlignment(harbor, 0);
    setCustomDimensionToTexture(harbor, getScreenWidth(), getScreenHeight() * 0.25);
    setTexturePosition(harbor, 0, getScreenHeight() * 0.3 - getScreenHeight() * 0.25 * 8 / 128, 0);
    drawTexture(harbor);
};

Effect.define({
    init: function (name) {
        Sky.init();
        Fireworks.harbor = Images.get("harbor.png");
        Fireworks.spark = Images.get("spark.png");
        var c = initParticleContainer();
        setParticleContainerPerspective3d(c.ptr, 0);
        setParticleContainerDefaultTextureList(c.ptr, [Fireworks.spark.ptr]);
        setParticleContainerParticleFadeTimeRange(c.ptr, 0.02, 0.7);
        // A restart every half second, on the beat: up to 110 sparks make one burst.
        setParticleContainerParticleInitDelay(c.ptr, 0.495);
        setParticleContainerParticleInitCountMax(c.ptr, 110);
        setParticleContainerParticleDurationRange(c.ptr, Fireworks.start - 0.1, Fireworks.start - 0.05);
        initParticleContainerParticles(c.ptr, 0, 480);
        setParticleContainerParticleDurationRange(c.ptr, 1.1, 1.6);
        bindParticleContainerInitParticleFunction(c.ptr, "fireworksSpark");
        Fireworks.sparks = c;
        Glow.init("fireworks");
    },

    run: function (name) {
        Glow.render("fireworks", Fireworks.drawSparks);
        Fades.run(function () {
            var time = getSceneTimeFromStart();
            var sinceBeat = analysisGetTimeSinceBeat();
            var flash = sinceBeat < 0 ? 0 : Math.exp(-5 * sinceBeat);
            Sky.draw({time: time + 37, aurora: 0.25, glow: 0.15 + 0.3 * flash * analysisGetBand(2), moon: [0.1, 0.9],
                      stars: 0.7, horizon: 0.3});
            Fireworks.drawSkyline();
            Fireworks.drawSparks();
            Glow.add("fireworks", 1);
        });
    },

    deinit: function (name) {
        Glow.deinit("fireworks");
    }
});
