// Fireworks over the harbour: star-textured sparks bursting at a new place every second,
// and glowing embers drifting down from each burst. The containers' callbacks pick the
// bursts, colour each spark as it starts and make the embers flicker.
var Fireworks = {
    // Where the bursts go off, in screen fractions, and their colours.
    bursts: [
        {x: 0.30, y: 0.72, color: [1.0, 0.55, 0.25]},
        {x: 0.62, y: 0.80, color: [0.45, 0.75, 1.0]},
        {x: 0.45, y: 0.62, color: [1.0, 0.9, 0.45]},
        {x: 0.78, y: 0.68, color: [0.9, 0.45, 0.9]}
    ],
    burst: 0,
    flicker: 0,

    // A container of count particles around the burst point, drawn on the 2D screen.
    container: function (count, duration, spread) {
        var c = initParticleContainer();
        setParticleContainerPerspective3d(c.ptr, 0);
        setParticleContainerParticleDurationRange(c.ptr, duration[0], duration[1]);
        setParticleContainerPositionRange(c.ptr, -spread[0], -spread[1], 0, spread[0], spread[2], 0);
        setParticleContainerParticleFadeTimeRange(c.ptr, 0.05, 0.5);
        initParticleContainerParticles(c.ptr, 0, count);
        return c;
    },

    // The burst of the current second moves both emitters.
    place: function (container) {
        // The containers are simulated from their start at load, before the scene: no burst is
        // earlier than the first.
        var second = Math.max(0, Math.floor(getSceneTimeFromStart()));
        var burst = Fireworks.bursts[second % Fireworks.bursts.length];
        Fireworks.burst = burst;
        setParticleContainerPosition(container.ptr, burst.x * getScreenWidth(), burst.y * getScreenHeight(), 0);
    }
};

// Container callback of the sparks: the emitter follows the bursts.
function fireworksPlaceSparks(container) {
    Fireworks.place(container);
}

// Start callback of the sparks: the colour of the burst they belong to.
function fireworksColorSpark(container, particle) {
    var color = Fireworks.burst ? Fireworks.burst.color : [1, 1, 1];
    setParticleColor(particle.ptr, color[0], color[1], color[2], 1);
}

// Container callback of the embers: the same bursts, and the flicker of the current time
// (60 steps a second), so that the embers look the same however playback got there.
function fireworksPlaceEmbers(container) {
    Fireworks.place(container);
    Fireworks.flicker = Math.floor(getSceneTimeFromStart() * 60);
}

// Update callback of the embers: a warm glow that flickers.
function fireworksFlickerEmber(container, particle) {
    var glow = 0.6 + 0.4 * Math.sin(Fireworks.flicker * 0.7);
    setParticleColor(particle.ptr, 1.0, 0.5 * glow + 0.3, 0.2, glow);
}

Effect.define({
    init: function (name) {
        Fireworks.star = Images.get("star.png");
        Fireworks.sparks = Fireworks.container(360, [0.8, 1.6], [170, 150, 150]);
        setParticleContainerDefaultTextureList(Fireworks.sparks.ptr, [Fireworks.star.ptr]);
        setParticleContainerParticleScaleRange(Fireworks.sparks.ptr, 0.25, 0.25, 1, 0.1, 0.1, 1);
        setParticleContainerParticleAngleRange(Fireworks.sparks.ptr, 0, 0, 0, 0, 0, 180);
        setParticleContainerParticleInitDelay(Fireworks.sparks.ptr, 0.04);
        setParticleContainerParticleInitCountMax(Fireworks.sparks.ptr, 24);
        bindParticleContainerUpdateParticleContainerFunction(Fireworks.sparks.ptr, "fireworksPlaceSparks");
        bindParticleContainerInitParticleFunction(Fireworks.sparks.ptr, "fireworksColorSpark");

        Fireworks.embers = Fireworks.container(240, [1.5, 2.5], [60, 220, -40]);
        setParticleContainerParticleScaleRange(Fireworks.embers.ptr, 3, 3, 3, -2, -2, -2);
        setParticleContainerParticleInitDelay(Fireworks.embers.ptr, 0.1);
        setParticleContainerParticleInitCountMax(Fireworks.embers.ptr, 10);
        bindParticleContainerUpdateParticleContainerFunction(Fireworks.embers.ptr, "fireworksPlaceEmbers");
        bindParticleContainerUpdateParticleFunction(Fireworks.embers.ptr, "fireworksFlickerEmber");
    },

    run: function (name) {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        drawParticleContainer(Fireworks.embers.ptr);
        drawParticleContainer(Fireworks.sparks.ptr);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
});
