// Lines of text in the engine's own bitmap font, with a soft coloured halo: the same string
// drawn a few times around its place, faintly and additively, under the string itself. Each
// glyph is a quad of its own, so a page of haloed lines is drawn once into a frame buffer of the
// screen's size, and shown from there at any opacity.
var Lettering = {
    // Offsets of the halo's copies, in glyph pixels of the string's size.
    halo: [[-1, 0], [1, 0], [0, -1], [0, 1], [-0.7, -0.7], [0.7, 0.7], [-0.7, 0.7], [0.7, -0.7]],

    // Draws text centred horizontally with its baseline at y (screen pixels from the bottom),
    // glyphs scaled by size, in colour [r, g, b] with a halo of colour glow, at opacity alpha.
    line: function (text, y, size, colour, glow, alpha) {
        if (alpha <= 0.002) {
            return;
        }
        setTextDefaults();
        setDrawTextString(text);
        setTextSize(size, size);
        alignTextCenter(2);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        var spread = size * 0.9;
        for (var i = 0; i < Lettering.halo.length; i++) {
            glColor4f(glow[0], glow[1], glow[2], 0.16 * alpha);
            setTextPosition(Lettering.halo[i][0] * spread, y + Lettering.halo[i][1] * spread, 0);
            drawText2d();
        }
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glColor4f(colour[0], colour[1], colour[2], alpha);
        setTextPosition(0, y, 0);
        drawText2d();
        glColor4f(1, 1, 1, 1);
    },

    // A page of lines of text, each [text, y, size, colour, glow] as line() takes them, to be drawn
    // into the frame buffer "lettering.<name>" by ready() (the font is not there yet while the
    // effects start).
    page: function (name, lines) {
        var page = {name: "lettering." + name, lines: lines, fbo: null};
        Lettering.pages.push(page);
        return page;
    },

    // Every page made, so that the first frame that needs one draws them all at once.
    pages: [],

    // Draws every page not drawn yet into its frame buffer (so page is there); an effect calls it
    // at the start of its run, before it draws on the screen (going back to the screen clears it).
    ready: function (page) {
        if (page.fbo) {
            return;
        }
        for (var i = 0; i < Lettering.pages.length; i++) {
            if (!Lettering.pages[i].fbo) {
                Lettering.draw(Lettering.pages[i]);
            }
        }
    },

    // Draws one page into its frame buffer.
    draw: function (page) {
        var fbo = fboInit(page.name);
        fboGenerateFramebuffer(fbo.ptr);
        page.fbo = fboInit(page.name);
        fboBind(page.fbo.ptr);
        fboUpdateViewport(page.fbo.ptr);
        for (var i = 0; i < page.lines.length; i++) {
            var l = page.lines[i];
            Lettering.line(l[0], l[1], l[2], l[3], l[4], 1);
        }
        fboBind();
        fboUpdateViewport();
    },

    // Adds a page over the screen at opacity alpha (0 to 1).
    show: function (page, alpha) {
        if (alpha <= 0.002 || !page.fbo || !page.fbo.color) {
            return;
        }
        Glow.addTexture(page.fbo.color.ptr, alpha);
    },

    // Releases a page (in the effect's deinit).
    release: function (page) {
        if (page.fbo) {
            fboDeinit(page.fbo.ptr);
            page.fbo = null;
        }
        var at = Lettering.pages.indexOf(page);
        if (at >= 0) {
            Lettering.pages.splice(at, 1);
        }
    }
};
