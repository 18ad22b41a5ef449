// Image loading: PNG files decoded to RGBA and uploaded as registered textures,
// and the empty textures frame buffers render into.
#pragma once

#include <cstdint>

struct Texture;

constexpr int PNG_DESCRIPTION_SIZE = 512;  // bytes of the decoder's description of its transformations
constexpr int PNG_NAME_SIZE = 32;          // bytes of each method name of the info line
constexpr uint64_t IMAGE_MAX_PIXELS_DEFAULT = 64ull << 20;  // largest picture decoded, in pixels (8192 x 8192)

struct ImageData {
    char *name;       // path the image was read from
    char *filename;   // the same path; becomes the texture's name
    uint32_t width, height;
    uint32_t channels;  // after the decoder's transformations; 4 for every accepted image
    uint32_t *pixels;   // width x height words, bytes R, G, B, A in memory order, bottom row first
};

// Decodes a PNG file (path already resolved) into RGBA; null when it can't be read or decoded.
ImageData *imageLoadPNG(const char *path);
// Sets the largest picture decoded, in pixels (at least 1); larger files are refused.
void imageSetMaxPixels(uint64_t pixels);
// Returns the largest picture decoded, in pixels.
uint64_t imageGetMaxPixels();
// Frees an ImageData with its names and pixels.
void imageFreeImageData(ImageData *imageData);
// Uploads an ImageData as a new registered texture named after its file name.
Texture *imageCreateTextureByImageData(const ImageData *imageData);
// Returns the texture registered under the name or its resolved path, else loads it; null on failure.
Texture *imageProcessImageData(const char *name);
// Queues a background load; without worker threads the image is loaded at once.
void imageLoadImageAsync(const char *name);
// The worker job of a queued load: loads the resolved path.
void imageLoadImageThread(const char *path);
// Creates an empty registered texture: filter 0 linear, 1 nearest; a depth format makes a compare-mode texture.
Texture *imageCreateTexture(const char *name, int filter, unsigned format, int width, int height);
