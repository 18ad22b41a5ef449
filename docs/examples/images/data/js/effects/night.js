// The moon rising on the 2D canvas and a star turning around it.
var Night = {};

Effect.define({
    init: function (name) {
        Night.moon = Images.get("moon.png");
        Night.star = Images.get("star.png");
        debugPrint("moon.png is " + Night.moon.w + " x " + Night.moon.h + " pixels");
    },

    run: function (name) {
        var time = getSceneTimeFromStart(), progress = getSceneProgressPercent();
        var moon = Night.moon.ptr, star = Night.star.ptr;
        var x = getScreenWidth() * 0.5, y = getScreenHeight() * (0.2 + 0.5 * progress);

        setTextureDefaults(moon);
        setTexturePosition(moon, x, y, 0);
        drawTexture(moon);

        // The pivot moves the rotation centre from the star to the moon's middle.
        setTextureDefaults(star);
        setTextureBlendFunc(star, GL_SRC_ALPHA, GL_ONE);
        setTexturePosition(star, x, y + 150, 0);
        setTexturePivot(star, 0, -150, 0);
        setTextureRotation(star, 0, 0, time * 90, 0, 0, 1);
        drawTexture(star);
    }
});
