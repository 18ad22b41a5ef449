// The opening: the night sea under northern lights that grow with the music, the moon rising,
// and the title in the engine's font. The sync track title.alpha (data/sync) fades the title
// in and out; title.aurora lifts the northern lights.
var Title = {};

Effect.define({
    init: function (name) {
        Sky.init();
        Title.moon = Images.get("moon.png");
        Title.alpha = syncEditorGetTrack("title.alpha");
        Title.aurora = syncEditorGetTrack("title.aurora");
        var h = getScreenHeight();
        Title.page = Lettering.page("title", [
            ["TIDELIGHT", h * 0.6, 9, [1, 0.96, 0.88], [0.3, 0.8, 1.0]],
            ["a night at the lighthouse", h * 0.5, 3, [0.85, 0.9, 1], [0.3, 0.5, 1.0]],
            ["a demoengine production", h * 0.2, 2, [0.63, 0.68, 0.77], [0.2, 0.3, 0.6]]
        ]);
    },

    deinit: function (name) {
        Lettering.release(Title.page);
    },

    run: function (name) {
        Lettering.ready(Title.page);
        Fades.run(function () {
            var time = getSceneTimeFromStart();
            var alpha = Math.max(0, Math.min(1, syncEditorGetTrackCurrentValue(Title.alpha.ptr)));
            var aurora = syncEditorGetTrackCurrentValue(Title.aurora.ptr) * (0.7 + 0.6 * analysisGetLoudness());
            var moonX = 0.84, moonY = 0.44 + 0.012 * time;
            Sky.draw({time: time, aurora: aurora, glow: 0.5 - 0.03 * time, moon: [moonX, moonY], stars: Math.min(1, time / 3)});
            var moon = Title.moon.ptr;
            setTextureDefaults(moon);
            setTextureCenterAlignment(moon, 0);
            setTexturePosition(moon, moonX * getScreenWidth() - 96, moonY * getScreenHeight() - 96, 0);
            setTextureScale(moon, 1.5, 1.5);
            drawTexture(moon);
            Lettering.show(Title.page, alpha);
        });
    }
});
