#include "system/graphics/image/image.h"

#include <cstdlib>
#include <cstring>

#include <GL/gl.h>
#include <GL/glext.h>

#include "system/datatypes/memory.h"
#include "system/debug/debug.h"
#include "system/extensions/gl/extensions.h"
#include "system/debug/engineState.h"
#include "system/debug/hooks.h"
#include "system/graphics/image/imageReload.h"
#include "system/graphics/pixelStore.h"
#include "system/graphics/texture.h"
#include "system/io/io.h"
#include "system/thread/thread.h"

// Gives a texture its name, size and GL texture (also on unit slot 0).
static void textureSetImage(Texture *texture, const char *name, uint32_t id, uint32_t width, uint32_t height)
{
    // NOTE: the texture is registered already; other threads may be looking textures up by name.
    memorySetRecordName(&texture->name, name);
    texture->width = texture->customWidth = width;
    texture->height = texture->customHeight = height;
    texture->id = id;
    texture->unitTextures[0] = id;
}

// Returns 1 when n is a power of two.
static int isPowerOfTwo(uint32_t n)
{
    return n && !(n & (n - 1));
}

// NOTE: WebGL 1 samples a texture whose sides are not powers of two only when it is clamped to its
// edges (and has no mipmaps), else it draws black; the desktop keeps GL's repeat.
static void clampForWebGl(uint32_t width, uint32_t height)
{
    if (openGlIsWebGl() && (!isPowerOfTwo(width) || !isPowerOfTwo(height))) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
}

// Uploads a decoded image into a new GL texture on the calling thread's context; its name.
// NOTE: takes no lock: each worker uploads on its own context while the others decode and upload.
static GLuint uploadImage(const ImageData *imageData)
{
    GLuint id = 0;
    GLint previous = 0;  // the caller's binding, given back after the upload
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    clampForWebGl(imageData->width, imageData->height);
    if (imageData->channels >= 1 && imageData->channels <= 4) {
        PixelState saved;
        pixelStateBegin(&saved);
        glTexImage2D(GL_TEXTURE_2D, 0, openGlRgbaInternalFormat(), imageData->width, imageData->height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, imageData->pixels);
        pixelStateEnd(&saved);
    }
    glBindTexture(GL_TEXTURE_2D, (GLuint)previous);
    if (threadIsAsyncActive()) {
        // Another context may draw with the texture as soon as it is registered.
        glFinish();
    }
    return id;
}

// Registers a texture for an uploaded GL texture (the caller holds the global lock when workers run).
static Texture *registerImageTexture(const ImageData *imageData, GLuint id)
{
    Texture *texture = textureInit();
    textureSetImage(texture, imageData->filename, id, imageData->width, imageData->height);
    return texture;
}

Texture *imageCreateTextureByImageData(const ImageData *imageData)
{
    engineAssert(imageData);
    engineAssert(imageData->filename && strlen(imageData->filename) > 0);
    GLuint id = uploadImage(imageData);
    threadLockGlobal();
    Texture *texture = registerImageTexture(imageData, id);
    threadUnlockGlobal();
    return texture;
}

Texture *imageProcessImageData(const char *name)
{
    engineAssert(name);
    Texture *texture = getTextureFromMemory(name);
    if (texture) {
        return texture;
    }
    const char *path = getFilePath(name);
    texture = getTextureFromMemory(path);
    if (texture) {
        return texture;
    }
    ImageData *imageData = imageLoadPNG(path);
    if (!imageData) {
        debugLog(LOG_WARNING, "Couldn't load image '%s'!", path);
        return nullptr;
    }
    GLuint id = uploadImage(imageData);
    // Another thread may have made the texture while this one decoded and uploaded: look again
    // under the lock, so that a name ends with one texture; only the registration is serial.
    threadLockGlobal();
    texture = getTextureFromMemory(path);
    int duplicate = texture != nullptr;
    if (!duplicate) {
        texture = registerImageTexture(imageData, id);
    }
    threadUnlockGlobal();
    if (duplicate) {
        glDeleteTextures(1, &id);
    } else {
        debugLog(LOG_PLAIN, "Loaded image '%s' (%dx%d)", path, (int)texture->width, (int)texture->height);
        imageWatchTexture(texture, path);
    }
    imageFreeImageData(imageData);
    return texture;
}

// The queued job: loads the image of its own copy of the path, then frees the copy.
static void loadImageJob(void *path)
{
    imageLoadImageThread((const char *)path);
    free(path);
}

void imageLoadImageAsync(const char *name)
{
    engineAssert(name);
    if (!threadIsAsyncActive()) {
        return;  // the image is loaded when a script asks for it
    }
    char *path = strdup(getFilePath(name));
    engineAssert(path);
    threadAsyncCall(loadImageJob, path);
}

void imageLoadImageThread(const char *path)
{
    engineAssert(path);
    imageProcessImageData(path);
    if (engineResourceLoaded()) {
        hookLoadingWait();
    }
}

// Sets the filters: 0 linear, 1 nearest, any other value leaves them.
static void setFilter(int filter)
{
    if (filter == 0 || filter == 1) {
        GLint mode = filter == 0 ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mode);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mode);
    }
}

Texture *imageCreateTexture(const char *name, int filter, unsigned format, int width, int height)
{
    engineAssert(name);
    Texture *texture = textureInit();
    GLuint id = 0;
    GLint previous = 0;  // the caller's binding, given back after the upload
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    // NOTE: WebGL 1 takes depth textures of 16 or 32-bit integers only.
    GLenum type = format == GL_DEPTH_COMPONENT && openGlIsWebGl() ? GL_UNSIGNED_INT : GL_UNSIGNED_BYTE;
    glTexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, format, type, nullptr);
    setFilter(filter);
    clampForWebGl((uint32_t)width, (uint32_t)height);
    if (format == GL_DEPTH_COMPONENT && openGlIsWebGl()) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    } else if (format == GL_DEPTH_COMPONENT) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_R_TO_TEXTURE);
    }
    textureSetImage(texture, name, id, width, height);
    glBindTexture(GL_TEXTURE_2D, (GLuint)previous);
    return texture;
}
