/*
 * Keeps named off-screen render targets in the record registry and tracks which one the window's
 * viewport follows. A target starts as a size and two fractions; fboGenerateFramebuffer turns
 * these into textures and a GL object, and can run again after a size change. To draw into a
 * target, call fboBind and then fboUpdateViewport, whose clear acts on whatever is bound;
 * fboBindTextures later offers the result for sampling. Size changes reach the window through
 * followViewport while the target is the followed one.
 */
#include "system/graphics/fbo.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include "system/datatypes/memory.h"
#include "system/debug/debug.h"
#include "system/extensions/gl/extensions.h"
#include "system/graphics/glState.h"
#include "system/graphics/graphics.h"
#include "system/graphics/image/image.h"
#include "system/graphics/screen.h"
#include "system/graphics/texture.h"

constexpr int FILTER_NEAREST = 1;  // the colour attachment's filter for imageCreateTexture

// Borrowed pointer, set by fboUpdateViewport and cleared by fboDeinit, so it doesn't outlive the
// release of its frame buffer.
static struct {
    const Fbo *viewportFbo;  // the frame buffer the window's viewport follows, or null
} fbos;

// The frame buffer kind: released by fboDeinit, found by its name (so kept over a shallow refresh).
const Kind FBO_KIND = {
    KIND_FBO, "frame buffer", kindRelease<Fbo, fboDeinit>,
    kindNameField<Fbo, &Fbo::name>, offsetof(Fbo, handle), 1,  // place in the release order
};

Fbo *memoryAllocateFbo(Fbo *fbo)
{
    return (Fbo *)memoryAllocateRecord(KIND_FBO, fbo, sizeof(Fbo));
}

Fbo *getFboFromMemory(const char *name)
{
    return (Fbo *)memoryFindByName(KIND_FBO, name);
}

Fbo *fboInit(const char *name)
{
    engineAssert(name);
    Fbo *fbo = getFboFromMemory(name);
    // A known name returns the existing record unchanged, with its own size and fractions, not the
    // current screen area's.
    if (fbo) {
        return fbo;
    }
    fbo = (Fbo *)calloc(1, sizeof(Fbo));
    engineAssert(fbo);
    fbo->width = windowGetScreenAreaWidth();
    fbo->height = windowGetScreenAreaHeight();
    fbo->name = strdup(name);
    engineAssert(fbo->name);
    memoryAllocateFbo(fbo);
    // calloc left both fractions at 0, outside their (0, 1] range, and the rendered size would
    // come out as 0 until they are set.
    fboSetRenderDimensions(fbo, 1.0, 1.0);
    return fbo;
}

int fboIsLive(const Fbo *fbo)
{
    // The released flag is read through the pointer, so the record's memory must still exist; the
    // handle must also lead back to this same record.
    return fbo && !fbo->released && handleGet(fbo->handle, KIND_FBO) == fbo;
}

// Gives the screen the rendered size of the frame buffer the viewport follows, when it is fbo.
static void followViewport(const Fbo *fbo)
{
    if (fbos.viewportFbo && fbos.viewportFbo == fbo) {
        windowSetViewportSize(fboGetWidth(fbo), fboGetHeight(fbo));
    }
}

void fboSetDimensions(Fbo *fbo, int width, int height)
{
    engineAssert(fbo);
    fbo->width = width;
    fbo->height = height;
    // The viewport follows at once, while existing attachments keep their old pixel size until
    // fboGenerateFramebuffer runs.
    followViewport(fbo);
}

void fboStoreDepth(Fbo *fbo, int flag)
{
    engineAssert(fbo);
    fbo->storeDepth = flag;
}

void fboSetRenderDimensions(Fbo *fbo, double widthPercent, double heightPercent)
{
    engineAssert(fbo);
    engineAssert(widthPercent > 0.0 && widthPercent <= 1.0);
    engineAssert(heightPercent > 0.0 && heightPercent <= 1.0);
    fbo->widthPercent = widthPercent;
    fbo->heightPercent = heightPercent;
    fboUpdateTextureUvDimensions(fbo);
    followViewport(fbo);
}

void fboUpdateTextureUvDimensions(Fbo *fbo)
{
    engineAssert(fbo);
    // Attachments are null before the first generation; the fractions are then only stored and get
    // applied once the textures exist.
    if (fbo->color) {
        setTextureUvDimensions(fbo->color, 0, 0, fbo->widthPercent, fbo->heightPercent);
    }
    if (fbo->depth) {
        setTextureUvDimensions(fbo->depth, 0, 0, fbo->widthPercent, fbo->heightPercent);
    }
}

int fboGetWidth(const Fbo *fbo)
{
    engineAssert(fbo);
    // The cast drops the fraction: a width of 1365 at 0.5 gives 682.5 and so 682 pixels.
    return (int)(fbo->width * fbo->widthPercent);
}

int fboGetHeight(const Fbo *fbo)
{
    engineAssert(fbo);
    return (int)(fbo->height * fbo->heightPercent);
}

// Replaces an attachment texture by a new one named "<fbo>.<suffix>.fbo" at the render size.
static Texture *replaceAttachment(const Fbo *fbo, Texture *old, const char *suffix, int filter, unsigned format)
{
    // The old texture is released before its successor takes the same name, such as
    // "scene.color.fbo"; the caller must store the returned pointer over the old one.
    if (old) {
        textureDeinit(old);
    }
    std::string name = std::string(fbo->name) + "." + suffix + ".fbo";
    return imageCreateTexture(name.c_str(), filter, format, fboGetWidth(fbo), fboGetHeight(fbo));
}

int fboGenerateFramebuffer(Fbo *fbo)
{
    glStateSettle();
    engineAssert(fbo);
    // Checked before anything is replaced, so without the extension the present attachments and id
    // stay as they were.
    if (!openGlCanCall("fboGenerateFramebuffer", GL_GROUP_FBO, glGenFramebuffersEXT, glBindFramebufferEXT,
                       glDeleteFramebuffersEXT, glFramebufferTexture2DEXT, glCheckFramebufferStatusEXT)) {
        return 0;
    }
    debugLog(LOG_PLAIN, "Initializing FBO '%s' (%dx%d)", fbo->name, fbo->width, fbo->height);
    fbo->color = replaceAttachment(fbo, fbo->color, "color", FILTER_NEAREST, GL_RGBA);
    if (fbo->storeDepth) {
        fbo->depth = replaceAttachment(fbo, fbo->depth, "depth", FILTER_NEAREST, GL_DEPTH_COMPONENT);
    }
    // The textures were just created, so the fractions have to be applied to them again.
    fboUpdateTextureUvDimensions(fbo);
    if (fbo->id) {
        glDeleteFramebuffersEXT(1, &fbo->id);
    }
    glGenFramebuffersEXT(1, &fbo->id);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo->id);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, fbo->color->id, 0);
    if (fbo->depth) {
        glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D, fbo->depth->id, 0);
    }
    // The status describes the bound frame buffer, so it is read before the window is bound again;
    // that unbinding happens on failure too.
    GLenum status = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE_EXT) {
        debugLog(LOG_ERROR, "Issue with FBO creation! '%X'", status);
        return 0;
    }
    return 1;
}

void fboBind(const Fbo *fbo)
{
    glStateSettle();
    if (!openGlCanCall("fboBind", GL_GROUP_FBO, glBindFramebufferEXT)) {
        return;
    }
    // A frame buffer that was never generated has id 0, so passing it binds the window just as
    // null does.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo ? fbo->id : 0);
}

void fboUpdateViewport(const Fbo *fbo)
{
    glStateSettle();
    fbos.viewportFbo = fbo;
    windowSetViewportSize(fbo ? fboGetWidth(fbo) : 0, fbo ? fboGetHeight(fbo) : 0);
    // glClear wipes the frame buffer bound at this moment, so fboBind has to come first or another
    // target loses its contents.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    viewReset();
}

void fboBindTextures(const Fbo *fbo)
{
    glStateSettle();
    if (!fbo) {
        // Unit 1 is handled before unit 0 in both branches, so unit 0 is left active for the
        // texture calls that follow. Texturing is switched per unit because GL keeps that flag
        // separately for each.
        glStateActiveTexture(1);
        glStateBindTexture(0);
        glStateEnable(GL_TEXTURE_2D, 0);
        glStateActiveTexture(0);
        glStateBindTexture(0);
        glStateEnable(GL_TEXTURE_2D, 0);
        return;
    }
    glStateActiveTexture(1);
    glStateEnable(GL_TEXTURE_2D, 1);
    glStateBindTexture(fbo->depth ? fbo->depth->id : 0);
    glStateActiveTexture(0);
    glStateEnable(GL_TEXTURE_2D, 1);
    glStateBindTexture(fbo->color ? fbo->color->id : 0);
}

void fboDeinit(Fbo *fbo)
{
    engineAssert(fbo);
    // Makes a second call harmless: the name is already freed and the handle ended by then.
    if (fbo->released) {
        return;
    }
    debugLog(LOG_PLAIN, "Deinitializing FBO '%s'", fbo->name);
    // Without this, fbos would keep pointing at a released record, and the window would keep its
    // size.
    if (fbos.viewportFbo == fbo) {
        fbos.viewportFbo = nullptr;
        windowSetViewportSize(0, 0);
    }
    if (glBindFramebufferEXT) {
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    }
    free(fbo->name);
    fbo->name = nullptr;
    // The attachments go with their frame buffer; the registry frees their records later.
    // NOTE: they are checked against the registry, which may have freed textures first.
    for (Texture *attachment : {fbo->color, fbo->depth}) {
        if (attachment && memoryFindEntry(KIND_TEXTURE, attachment)) {
            textureDeinit(attachment);
        }
    }
    fbo->color = fbo->depth = nullptr;
    handleRelease(fbo->handle);
    if (fbo->id && glDeleteFramebuffersEXT) {
        glDeleteFramebuffersEXT(1, &fbo->id);
    }
    fbo->id = 0;
    // The record itself is not freed here, which lets fboIsLive still read this flag and answer 0.
    fbo->released = 1;
}
