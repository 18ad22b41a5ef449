// Hand-overs between scenes through a frame buffer. While a hand-over runs, both scenes are
// active: the one that leaves (declared earlier, so drawn first) draws into the frame buffer
// "handover" instead of the screen, the one that comes draws on the screen, and the "fade"
// effect draws the frame buffer over it, fading or wiping it away (data/shaders/fade.fs).
// NOTE: going back from a frame buffer to the screen clears the screen, so an effect does its
// own frame buffer passes before it draws anything on the screen (see fireworks.js).
var Fades = {
    // Where each hand-over starts (a time string), how long it runs (seconds, under 10), the
    // scene that comes, and whether it wipes (1) or crossfades (0). The last one ends on the
    // beat at 0:38, where the build gives way to the peak.
    handovers: [
        {at: "0:13", length: 1.5, to: "coast", wipe: 1},
        {at: "0:25", length: 1.5, to: "beacon", wipe: 0},
        {at: "0:37.5", length: 0.5, to: "fireworks", wipe: 1},
        {at: "0:51", length: 1.5, to: "credits", wipe: 0}
    ],
    fbo: null,

    // The demo time now, from inside a scene.
    now: function () {
        return getSceneStartTime() + getSceneTimeFromStart();
    },

    // The hand-over running at the demo time whose scene ends with the scene being run, or null.
    leaving: function () {
        var now = Fades.now(), end = getSceneEndTime();
        for (var i = 0; i < Fades.handovers.length; i++) {
            var h = Fades.handovers[i], at = convertTimeToSeconds(h.at);
            if (Math.abs(at + h.length - end) < 0.001 && now >= at) {
                return h;
            }
        }
        return null;
    },

    // Makes the shared frame buffer once, of the screen area's size, with depth for 3D scenes.
    ensure: function () {
        if (!Fades.fbo) {
            Fades.fbo = fboInit("handover");
            fboStoreDepth(Fades.fbo.ptr, 1);
            fboGenerateFramebuffer(Fades.fbo.ptr);
            Fades.fbo = fboInit("handover");
        }
        return Fades.fbo;
    },

    // Runs draw() for the scene being run: into the frame buffer while the scene is leaving,
    // on the screen otherwise.
    run: function (draw) {
        if (!Fades.leaving()) {
            draw();
            return;
        }
        var fbo = Fades.ensure();
        fboBind(fbo.ptr);
        fboUpdateViewport(fbo.ptr);
        draw();
        fboBind();
        fboUpdateViewport();
    }
};
