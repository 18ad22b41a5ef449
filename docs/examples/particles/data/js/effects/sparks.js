// A particle container on the 2D screen: star-textured sparks that the callbacks colour
// as they start, from an emitter that moves every pass.
var Sparks = {};

// Container callback: at every simulation step (100 a second), reading that step's time.
// Moves the emitter on a circle.
function sparksMoveEmitter(container) {
    var angle = getSceneTimeFromStart() * 3;
    setParticleContainerPosition(container.ptr, getScreenWidth() * (0.5 + 0.3 * Math.cos(angle)),
                                 getScreenHeight() * (0.5 + 0.3 * Math.sin(angle)), 0);
}

// Start callback: every particle that (re)starts gets a warm colour. timeRandom gives the same
// numbers at the same demo time, so the sparks look the same however playback got there.
function sparksColor(container, particle) {
    setParticleColor(particle.ptr, 1, 0.5 + 0.5 * timeRandom(), 0.2, 1);
}

Effect.define({
    init: function (name) {
        var star = Images.get("star.png");
        var c = initParticleContainer();
        setParticleContainerPerspective3d(c.ptr, 0);
        setParticleContainerDefaultTextureList(c.ptr, [star.ptr]);
        setParticleContainerParticleDurationRange(c.ptr, 0.5, 1.0);
        setParticleContainerParticleFadeTimeRange(c.ptr, 0.05, 0.4);
        setParticleContainerPositionRange(c.ptr, -80, -80, 0, 80, 80, 0);
        setParticleContainerParticleScaleRange(c.ptr, 0.3, 0.3, 1, -0.2, -0.2, 0);
        setParticleContainerParticleInitDelay(c.ptr, 0.02);
        setParticleContainerParticleInitCountMax(c.ptr, 8);
        initParticleContainerParticles(c.ptr, 0, 200);
        bindParticleContainerUpdateParticleContainerFunction(c.ptr, "sparksMoveEmitter");
        bindParticleContainerInitParticleFunction(c.ptr, "sparksColor");
        Sparks.container = c;
    },

    run: function (name) {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        drawParticleContainer(Sparks.container.ptr);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
});
