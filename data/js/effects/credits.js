// The ending: the moon high over a calm sea and the credits, one after another in the engine's
// font, each fading in and out; the sky fades to black over the last second.
var Credits = {
    // Each credit: its demo time, its lines.
    lines: [
        [52.5, ["TIDELIGHT", "a night at the lighthouse"]],
        [55.0, ["made with demoengine", "code, scripts and shaders"]],
        [57.5, ["music by musicsynth", "lighthouse by model3ds"]],
        [60.0, ["thanks for watching", ""]]
    ],
    show: 2.5,   // seconds each credit stays, fades included
    end: 64
};

Effect.define({
    init: function (name) {
        Sky.init();
        Credits.moon = Images.get("moon.png");
        var h = getScreenHeight();
        Credits.pages = [];
        for (var i = 0; i < Credits.lines.length; i++) {
            var text = Credits.lines[i][1];
            Credits.pages.push(Lettering.page("credits" + i, [
                [text[0], h * 0.4, i === 0 ? 7 : 4, [1, 0.95, 0.85], [0.3, 0.6, 1.0]],
                [text[1], h * 0.3, 2.5, [0.72, 0.76, 0.86], [0.2, 0.3, 0.6]]
            ]));
        }
    },

    deinit: function (name) {
        for (var i = 0; i < Credits.pages.length; i++) {
            Lettering.release(Credits.pages[i]);
        }
    },

    run: function (name) {
        for (var p = 0; p < Credits.pages.length; p++) {
            Lettering.ready(Credits.pages[p]);
        }
        var time = getSceneTimeFromStart(), now = Fades.now();
        var dark = Math.max(0, Math.min(1, (Credits.end - now) / 1.2));
        var moonY = 0.7 + 0.01 * time;
        Sky.draw({time: time + 51, aurora: 0.55 * (1 - analysisGetLoudness() * 0.3), glow: 0, moon: [0.5, moonY],
                  stars: 1, shade: dark});
        var moon = Credits.moon.ptr;
        setTextureDefaults(moon);
        setTextureCenterAlignment(moon, 0);
        glColor4f(dark, dark, dark, 1);
        setTexturePosition(moon, 0.5 * getScreenWidth() - 64, moonY * getScreenHeight() - 64, 0);
        drawTexture(moon);
        glColor4f(1, 1, 1, 1);
        for (var i = 0; i < Credits.lines.length; i++) {
            var credit = Credits.lines[i], into = now - credit[0];
            if (into < 0 || into > Credits.show) {
                continue;
            }
            Lettering.show(Credits.pages[i], Math.min(1, into / 0.5, (Credits.show - into) / 0.5) * dark);
        }
    }
});
