// The pixel-store and pixel-transfer state of texture uploads and pixel read-backs: scripts may
// leave any of it set, so the engine saves it, uses the defaults and restores it around each transfer.
#pragma once

#include <GL/gl.h>

constexpr int PIXEL_STORE_VALUES = 16;    // pack and unpack: swap, lsb, row length, skip rows/pixels, alignment
constexpr int PIXEL_TRANSFER_VALUES = 9;  // colour scales and biases, and the depth scale

// What a script left, kept while the engine transfers pixels.
struct PixelState {
    GLint store[PIXEL_STORE_VALUES];
    GLfloat transfer[PIXEL_TRANSFER_VALUES];
    GLint mapColor;
};

// Saves the pixel state into saved and sets the defaults (tightly packed rows of any width).
void pixelStateBegin(PixelState *saved);
// Restores the pixel state saved by pixelStateBegin.
void pixelStateEnd(const PixelState *saved);
