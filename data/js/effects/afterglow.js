// Afterglow: the moon and spinning shapes are rendered into a frame buffer at half
// size, which is then drawn back over the screen through a ripple shader, with a soft
// additive zoom glow, and wrapped around a turning cube.
var Afterglow = {
    // Draws the scene that the glow works on into the frame buffer.
    renderScene: function (time) {
        var fbo = Afterglow.fbo.ptr;
        fboBind(fbo);
        fboUpdateViewport(fbo);
        setCameraPosition(0, 0, 3);
        setCameraLookAt(0, 0, 0);
        viewReset();
        var moon = Afterglow.moon.ptr;
        setTextureDefaults(moon);
        setTextureCanvasDimensions(moon, 640, 360);
        setTextureCenterAlignment(moon, 1);
        setTextureScale(moon, 1.8, 1.8);
        drawTexture(moon);
        for (var i = 0; i < 3; i++) {
            var angle = time * 1.5 + i * 2.094;
            setObjectPosition(Afterglow.sphere.ptr, Math.cos(angle) * 1.2, Math.sin(angle) * 0.6, 0);
            setObjectScale(Afterglow.sphere.ptr, 0.5 + 0.2 * i, 0.5 + 0.2 * i, 0.5 + 0.2 * i);
            drawObject(Afterglow.sphere.ptr);
        }
        fboBind();
        fboUpdateViewport();
    },

    // Draws the frame buffer's picture over the screen, then zoomed copies added on top.
    drawGlow: function (time) {
        if (!Afterglow.fbo.color) {
            return;
        }
        var color = Afterglow.fbo.color.ptr;
        setTextureDefaults(color);
        setTextureSizeToScreenSize(color);
        glColor4f(1, 1, 1, 1);
        // The picture itself goes through the ripple pass; the glow on top does not.
        activateShaderProgram("ripple");
        glUniformi(getUniformLocation("image"), 0);
        glUniformf(getUniformLocation("time"), time);
        drawTexture(color);
        disableShaderProgram();
        // The zoomed copies are added faintly: the texture is modulated by the current colour.
        glColor4f(1, 1, 1, 0.3);
        setTextureBlendFunc(color, GL_SRC_ALPHA, GL_ONE);
        setTextureCenterAlignment(color, 1);
        for (var i = 1; i <= 3; i++) {
            var zoom = 1 + i * (0.03 + 0.02 * Math.sin(time * 2));
            setTextureScale(color, zoom, zoom);
            drawTexture(color);
        }
    }
};

Effect.define({
    init: function (name) {
        Afterglow.fbo = fboInit("afterglow");
        fboSetDimensions(Afterglow.fbo.ptr, 640, 360);
        fboStoreDepth(Afterglow.fbo.ptr, 1);
        fboGenerateFramebuffer(Afterglow.fbo.ptr);
        Afterglow.fbo = fboInit("afterglow");
        Afterglow.moon = Images.get("moon.png");
        Afterglow.sphere = setObjectSphereData("afterglow.sphere", 0.5, 20, 14);
        Afterglow.screen = setObjectCubeData("afterglow.screen");
        setObjectColor(Afterglow.sphere.ptr, 0.3, 0.8, 1.0, 1);
    },

    run: function (name) {
        var time = getSceneTimeFromStart();
        Afterglow.renderScene(time);
        Afterglow.drawGlow(time);
        setCameraPosition(0, 0, 4);
        viewReset();
        setObjectPosition(Afterglow.screen.ptr, 1.9, -0.8, 0);
        setObjectRotation(Afterglow.screen.ptr, time * 20, time * 35, 0, -1, -1, 0);
        setObjectColor(Afterglow.screen.ptr, 1, 1, 1, 1);
        glColor4f(1, 1, 1, 1);
        fboBindTextures(Afterglow.fbo.ptr);
        drawObject(Afterglow.screen.ptr);
        fboBindTextures();
    },

    deinit: function (name) {
        fboDeinit(Afterglow.fbo.ptr);
    }
});
