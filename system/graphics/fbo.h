// Frame buffer objects: named render targets with colour and depth textures,
// rendered at a fraction of their size.
#pragma once

#include <cstddef>

#include "system/datatypes/handle.h"

struct Texture;

struct Fbo {
    char *name;  // registry key; the kind's name look-up reads it
    Texture *color;        // colour attachment, or null
    Texture *depth;        // depth attachment, or null
    int storeDepth;        // create and attach a depth texture at the next generation
    int width, height;     // full size in pixels
    double widthPercent, heightPercent;  // rendered fraction of the full size, in (0, 1]
    unsigned id;           // GL framebuffer, 0 while not generated
    int released;          // fboDeinit has run
    Handle handle;         // what scripts hold; ends when the frame buffer is released
};

// Returns the frame buffer of that name, or a new one of the screen area's size.
Fbo *fboInit(const char *name);
// Returns 1 when fbo is a frame buffer record that has not been released.
int fboIsLive(const Fbo *fbo);
// Registers a frame buffer record with its handle, allocating one when null.
// The frame buffer kind (registered at start-up).
extern const Kind FBO_KIND;
Fbo *memoryAllocateFbo(Fbo *fbo);
// Returns the oldest live frame buffer registered under name, or null.
Fbo *getFboFromMemory(const char *name);
// Sets the full size; takes effect at the next generation.
void fboSetDimensions(Fbo *fbo, int width, int height);
// Asks for a depth texture (1) or none (0) at the next generation.
void fboStoreDepth(Fbo *fbo, int flag);
// Sets the rendered fractions, each in (0, 1], and narrows the textures' coordinates to match.
void fboSetRenderDimensions(Fbo *fbo, double widthPercent, double heightPercent);
// Sets the colour and depth textures' coordinates to the rendered fractions.
void fboUpdateTextureUvDimensions(Fbo *fbo);
// Returns the rendered width in pixels.
int fboGetWidth(const Fbo *fbo);
// Returns the rendered height in pixels.
int fboGetHeight(const Fbo *fbo);
// Creates the attachment textures and the GL framebuffer anew; 1 when complete.
int fboGenerateFramebuffer(Fbo *fbo);
// Binds the frame buffer for rendering, or the window with null.
void fboBind(const Fbo *fbo);
// Renders to fbo (or the screen area with null): viewport, clear of colour and depth, camera.
void fboUpdateViewport(const Fbo *fbo);
// Binds the depth texture on unit 1 and the colour texture on unit 0, or unbinds both with null.
void fboBindTextures(const Fbo *fbo);
// Releases the frame buffer and its name; the attachment textures stay with the registry.
void fboDeinit(Fbo *fbo);
