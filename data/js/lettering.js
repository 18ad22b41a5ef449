// Lines of text in the engine's own bitmap font, with a soft coloured halo: the same string
// drawn a few times around its place, faintly, under the string itself. A page of haloed lines is
// drawn once, when an effect makes it in its init (the font is ready then), into a frame buffer of
// the screen's size, and shown from there at any opacity.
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

    // A page of lines of text, each [text, y, size, colour, glow] as line() takes them, drawn at once
    // into the frame buffer "lettering.<name>": an effect makes its pages in its init, while the
    // loading bar moves, so that its first frame only shows them.
    page: function (name, lines) {
        var page = {name: "lettering." + name, lines: lines, fbo: null};
        Lettering.pages.push(page);
        Lettering.draw(page);
        return page;
    },

    // Every page made.
    pages: [],

    // Draws every page not drawn yet into its frame buffer (so page is there): pages made outside
    // an init; an effect calls it at the start of its run, before it draws on the screen (going
    // back to the screen clears it).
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
