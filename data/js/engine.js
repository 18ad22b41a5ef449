// The engine's script library. The engine calls Settings.processDemoScript()
// at start-up and at every player initialisation, Settings.processPlayer() to
// declare the timeline, and Effect.init/run/deinit(name) for every script effect.
// Script errors are logged by the engine with their file, line and stack; after the first
// error of a run it also calls Utils.debugPrintStackTrace() once, for libraries that print
// a trace of their own.
//
// An effect file ends with Effect.define({ init, run, deinit }); the engine
// evaluates the file right before Effect.init(name), so the definition is
// taken over by the effect of that name.

// Drawing helpers shared by the effects.
var Draw = {
    // A flat canvas spanning left..right and bottom..top, without depth testing.
    canvas: function (left, right, bottom, top) {
        glDisable(GL_DEPTH_TEST);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(left, right, bottom, top, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    },

    // A quad from (0, 0) to (1, 1) with texture coordinates of the same values: on a canvas of
    // Draw.canvas(0, 1, 0, 1), it covers the screen.
    quad: function () {
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex2f(0, 0);
        glTexCoord2f(1, 0);
        glVertex2f(1, 0);
        glTexCoord2f(1, 1);
        glVertex2f(1, 1);
        glTexCoord2f(0, 1);
        glVertex2f(0, 1);
        glEnd();
    }
};

// Images loaded in the background by the engine's worker threads (--threadCount), announced
// to the loading bar. Without workers each image loads when an effect first asks for it.
var Images = {
    // Queues the images for the workers while the demo loads.
    preload: function (names) {
        setResourceCount(names.length);
        for (var i = 0; i < names.length; i++) {
            imageLoadImageAsync(names[i]);
        }
    },

    // Returns the texture object of an image, once the background loads are done.
    get: function (name) {
        threadWaitAsyncCalls();
        return imageLoadImage(name);
    }
};

var Effect = {
    instances: {},
    pending: null,

    // Hands the definition of the file being evaluated to the next Effect.init.
    define: function (definition) {
        Effect.pending = definition;
    },

    init: function (name) {
        var definition = Effect.pending || {};
        Effect.pending = null;
        Effect.instances[name] = definition;
        if (definition.init) {
            definition.init(name);
        }
    },

    run: function (name) {
        var definition = Effect.instances[name];
        if (definition && definition.run) {
            definition.run(name);
        }
    },

    deinit: function (name) {
        var definition = Effect.instances[name];
        delete Effect.instances[name];
        if (definition && definition.deinit) {
            definition.deinit(name);
        }
    }
};

var Settings = {
    processDemoScript: function () {
        evalFile("data/js/demo.js");
        Demo.settings();
    },

    processPlayer: function () {
        Demo.timeline();
    }
};

// Called by the engine once, after the first script error of a run. The engine has logged the
// failing code's file, line and stack already, so this library adds nothing.
var Utils = {
    debugPrintStackTrace: function () {}
};
