// Night over the harbour: twinkling stars, the moon rising with a star circling it,
// the skyline along the bottom, and a tiled sign turning in the 3D scene.
var Moonrise = {
    stars: [],

    // Scatters the stars with a small fixed generator, so every run looks the same.
    scatter: function () {
        var seed = 12345;
        Moonrise.stars = [];
        for (var i = 0; i < 24; i++) {
            seed = (seed * 1103515245 + 12345) % 2147483648;
            var x = seed % 1000 / 1000;
            seed = (seed * 1103515245 + 12345) % 2147483648;
            var y = seed % 1000 / 1000;
            Moonrise.stars.push({x: x, y: 0.35 + 0.65 * y, phase: i * 0.7});
        }
    },

    drawStars: function (time) {
        var star = Moonrise.star.ptr;
        setTextureDefaults(star);
        setTextureBlendFunc(star, GL_SRC_ALPHA, GL_ONE);
        for (var i = 0; i < Moonrise.stars.length; i++) {
            var s = Moonrise.stars[i];
            var twinkle = 0.6 + 0.4 * Math.sin(time * 3 + s.phase);
            setTextureScale(star, twinkle, twinkle);
            setTexturePosition(star, s.x * getScreenWidth(), s.y * getScreenHeight(), 0);
            setTextureRotation(star, 0, 0, time * 40 + s.phase * 50, 0, 0, 1);
            drawTexture(star);
        }
    },

    drawMoon: function (progress, time) {
        var moon = Moonrise.moon.ptr;
        var x = getScreenWidth() * 0.65, y = getScreenHeight() * (0.1 + 0.55 * progress);
        setTextureDefaults(moon);
        setTextureScale(moon, 1.5, 1.5);
        setTexturePosition(moon, x, y, 0);
        drawTexture(moon);
        // A star circling the moon: its pivot puts the rotation centre at the moon's middle.
        var star = Moonrise.star.ptr;
        setTextureDefaults(star);
        setTextureBlendFunc(star, GL_SRC_ALPHA, GL_ONE);
        setTexturePosition(star, x + 96 - 16, y + 96 + 110, 0);
        setTexturePivot(star, 0, 110, 0);
        setTextureRotation(star, 0, 0, time * 60, 0, 0, 1);
        drawTexture(star);
    },

    drawSkyline: function () {
        var harbor = Moonrise.harbor.ptr;
        setTextureDefaults(harbor);
        setCustomDimensionToTexture(harbor, getScreenWidth(), getScreenHeight() / 4);
        setTextureCenterAlignment(harbor, 2);
        drawTexture(harbor);
    },

    // The tiled sign: a textured quad in the scene, turning about its vertical axis.
    drawSign: function (time) {
        var tiles = Moonrise.tiles.ptr;
        setTextureDefaults(tiles);
        setTexturePerspective3d(tiles, 1);
        setTexturePosition(tiles, -1.1, 0.45, -0.5);
        setTextureScale(tiles, 0.5, 0.5);
        setTextureRotation(tiles, 0, time * 45, 10, 0, -1, -1);
        drawTexture(tiles);
    }
};

Effect.define({
    init: function (name) {
        Moonrise.moon = Images.get("moon.png");
        Moonrise.harbor = Images.get("harbor.png");
        Moonrise.star = Images.get("star.png");
        Moonrise.tiles = Images.get("tiles.png");
        Moonrise.scatter();
    },

    run: function (name) {
        var time = getSceneTimeFromStart(), progress = getSceneProgressPercent();
        setCameraPosition(0, 0, 2);
        setCameraLookAt(0, 0, 0);
        viewReset();
        Moonrise.drawStars(time);
        Moonrise.drawMoon(progress, time);
        Moonrise.drawSign(time);
        Moonrise.drawSkyline();
    }
});
