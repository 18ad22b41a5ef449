/*
 * Reloads a changed PNG into an existing texture. The watch registered for a texture calls back
 * with its record and path; the file is decoded first, and only a usable picture reaches the GL
 * texture and the recorded sizes, so a failed decode leaves both untouched.
 */
#include "system/graphics/image/imageReload.h"

#include <GL/gl.h>

#include "system/debug/debug.h"
#include "system/extensions/gl/extensions.h"
#include "system/graphics/image/image.h"
#include "system/graphics/pixelStore.h"
#include "system/graphics/texture.h"
#include "system/io/assetWatch.h"
#include "system/thread/thread.h"

// Uploads the picture into the texture's own GL texture and takes over its size.
static void uploadInPlace(Texture *texture, const ImageData *image)
{
    threadLockGlobal();
    GLint previous = 0;  // the caller's binding, given back after the upload
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, texture->id);
    PixelState saved;
    pixelStateBegin(&saved);
    glTexImage2D(GL_TEXTURE_2D, 0, openGlRgbaInternalFormat(), image->width, image->height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, image->pixels);
    pixelStateEnd(&saved);
    glBindTexture(GL_TEXTURE_2D, (GLuint)previous);
    threadUnlockGlobal();
    // A drawn size the script never set follows the picture; one it chose stays.
    if (texture->customWidth == texture->width && texture->customHeight == texture->height) {
        texture->customWidth = image->width;
        texture->customHeight = image->height;
    }
    // Overwritten only after the comparison above, which needs the old size: a 64x64 texture drawn
    // at 64x64 and reloaded as 128x128 is drawn at 128x128, but one drawn at 32x64 keeps that.
    texture->width = image->width;
    texture->height = image->height;
}

int imageReloadTexture(void *target, const char *path)
{
    Texture *texture = (Texture *)target;
    if (!textureIsLive(texture)) {
        return 0;
    }
    unsigned errors = debugErrorCount();
    ImageData *image = imageLoadPNG(path);
    // The decoder also returns an image when the channel count isn't 4, with its pixels still
    // zeroed; without this test a blank picture would be uploaded.
    if (!image || image->channels != 4) {
        assetReloadRefused(errors, "Image '%s' changed but cannot be loaded: the last good picture stays", path);
        imageFreeImageData(image);
        return 0;
    }
    uploadInPlace(texture, image);
    debugLog(LOG_PLAIN, "Reloaded image '%s' (%dx%d)", path, (int)image->width, (int)image->height);
    imageFreeImageData(image);
    return 1;
}

void imageWatchTexture(void *texture, const char *path)
{
    assetWatchAdd(texture, path, imageReloadTexture);
}
