// A soft glow around what an effect draws: the bright parts are drawn again into a small frame
// buffer, blurred across into a second one and back upwards into the first (data/shaders/blur.fs),
// and added over the screen, the small picture smoothed as it is drawn larger. The passes into the frame
// buffers come before anything is drawn on the screen (going back to the screen clears it).
var Glow = {
    size: [320, 180],
    buffers: {},

    // A frame buffer of the glow's size whose picture is smoothed when drawn larger.
    buffer: function (name) {
        var fbo = fboInit(name);
        fboSetDimensions(fbo.ptr, Glow.size[0], Glow.size[1]);
        fboGenerateFramebuffer(fbo.ptr);
        fbo = fboInit(name);
        glBindTexture(GL_TEXTURE_2D, fbo.color.id);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
        glBindTexture(GL_TEXTURE_2D, 0);
        return fbo;
    },

    // Makes the two frame buffers of the glow called name (in an effect's init).
    init: function (name) {
        Glow.buffers[name] = {sharp: Glow.buffer(name + ".glow"), across: Glow.buffer(name + ".blur")};
    },

    // Releases them (in the effect's deinit).
    deinit: function (name) {
        var b = Glow.buffers[name];
        if (b) {
            fboDeinit(b.sharp.ptr);
            fboDeinit(b.across.ptr);
            delete Glow.buffers[name];
        }
    },

    // Draws a frame buffer's picture over the canvas through one direction of the blur.
    pass: function (fbo, dx, dy, gain) {
        Draw.canvas(0, 1, 0, 1);
        activateShaderProgram("blur");
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, fbo.color.id);
        glUniformi(getUniformLocation("image"), 0);
        glUniformf(getUniformLocation("step"), dx / Glow.size[0], dy / Glow.size[1]);
        glUniformf(getUniformLocation("gain"), gain);
        Draw.quad();
        glBindTexture(GL_TEXTURE_2D, 0);
        disableShaderProgram();
    },

    // Runs draw() into the glow's small frame buffer and blurs it across and up; call before
    // drawing anything on the screen.
    render: function (name, draw) {
        var b = Glow.buffers[name];
        fboBind(b.sharp.ptr);
        fboUpdateViewport(b.sharp.ptr);
        draw();
        fboBind(b.across.ptr);
        fboUpdateViewport(b.across.ptr);
        glDisable(GL_BLEND);
        Glow.pass(b.sharp, 1, 0, 1);
        fboBind(b.sharp.ptr);
        fboUpdateViewport(b.sharp.ptr);
        Glow.pass(b.across, 0, 1, 1.5);
        fboBind();
        fboUpdateViewport();
    },

    // Adds the glow over the screen at gain (0 to 1) of its brightness.
    add: function (name, gain) {
        Glow.addTexture(Glow.buffers[name].sharp.color.ptr, gain);
    },

    // Adds a texture's picture over the whole screen at gain (0 to 1) of its brightness.
    addTexture: function (texture, gain) {
        setTextureDefaults(texture);
        setTextureSizeToScreenSize(texture);
        setTextureBlendFunc(texture, GL_ONE, GL_ONE);
        glColor4f(gain, gain, gain, 1);
        drawTexture(texture);
        glColor4f(1, 1, 1, 1);
    }
};
