/*
 * Renders into off-screen frame buffers and checks them by drawing their textures over the window
 * and by reading GL state back. The usual path is fboInit, the size, depth and render fraction,
 * fboGenerateFramebuffer, then fboBind with fboUpdateViewport, and both again with nullptr to
 * return to the window. Frame buffers and their textures sit in a registry under their names, so
 * the looped cases take their labels as names to get separate objects. Changing the depth setting
 * takes effect at the next generation, while the render fraction can also be lowered afterwards.
 */
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphicsFixture.h"
#include "system/graphics/fbo.h"

namespace {

class FboTest : public GraphicsTest {};

// Fills the bound frame buffer's viewport with one colour at a depth (-1 near to 1 far).
void fillViewport(float r, float g, float b, float depth)
{
    // With both matrices at identity the vertices are already clip coordinates, so a quad from -1
    // to 1 fills a viewport of whatever size. Pushing and popping keeps the caller's projection.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glColor3f(r, g, b);
    glBegin(GL_QUADS);
    glVertex3f(-1, -1, depth);
    glVertex3f(1, -1, depth);
    glVertex3f(1, 1, depth);
    glVertex3f(-1, 1, depth);
    glEnd();
    // glPopMatrix acts on the stack of the current mode, so this one has to come before the switch
    // to GL_PROJECTION.
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

// Draws a texture over the whole 64-unit canvas (modulated by white).
void drawFullScreen(Texture *texture)
{
    glColor4f(1, 1, 1, 1);
    setTextureDefaults(texture);
    // Stretches the texture whatever its own size: a 32 by 32 attachment fills the canvas with 2
    // by 2 pixels per texel.
    setCustomDimensionToTexture(texture, TEST_SIZE, TEST_SIZE);
    drawTexture(texture);
}

TEST_F(FboTest, NewFrameBufferTakesTheScreenAreaSize)
{
    Fbo *fbo = fboInit("scene");
    EXPECT_EQ(fbo->width, 64);
    EXPECT_EQ(fboGetWidth(fbo), 64);
    EXPECT_EQ(fbo->widthPercent, 1.0);
    // A name already registered gives back the same object.
    EXPECT_EQ(fboInit("scene"), fbo);
    struct Case {
        int width, height;
        double widthPercent, heightPercent;
        int renderWidth, renderHeight;
    } cases[] = {
        {1280, 720, 0.5, 0.5, 640, 360},
        {1001, 11, 0.5, 1.0, 500, 11},
        {64, 64, 1.0, 0.25, 64, 16},
    };
    // The render size is the full size times the fraction, cut to whole pixels: 1001 x 0.5 = 500.5
    // gives 500.
    for (const Case &c : cases) {
        fboSetDimensions(fbo, c.width, c.height);
        fboSetRenderDimensions(fbo, c.widthPercent, c.heightPercent);
        EXPECT_EQ(fboGetWidth(fbo), c.renderWidth);
        EXPECT_EQ(fboGetHeight(fbo), c.renderHeight);
    }
}

TEST_F(FboTest, RenderFractionNarrowsViewportAndTextureCoordinates)
{
    // Lowered before generation, the textures are made at the render size and their coordinates are
    // narrowed all the same, so drawing them shows the lower-left quarter of what was rendered.
    struct Case {
        const char *label;
        bool beforeGeneration;
        // Lowered after generation, the 64-wide texture is drawn up to u 0.5, which is texel 32,
        // so red texels 0 to 15 cover screen columns 0 to 31 and green the rest. Lowered before,
        // the texture is 32 wide and u 0.5 ends at texel 16, where all is still red.
        std::vector<PixelCheck> pixels;
    } cases[] = {
        {"lowered after generation", false, {{2, 2, RED}, {29, 60, RED}, {34, 2, GREEN}, {61, 61, GREEN}}},
        {"lowered before generation", true, {{2, 2, RED}, {61, 61, RED}}},
    };
    for (const Case &c : cases) {
        Fbo *fbo = fboInit(c.label);
        fboSetDimensions(fbo, 64, 64);
        if (c.beforeGeneration) {
            fboSetRenderDimensions(fbo, 0.5, 0.5);
        }
        ASSERT_EQ(fboGenerateFramebuffer(fbo), 1);
        // Made in both cases, so the texture coordinates agree and just the texture width, 32 or
        // 64, tells when the fraction was first lowered.
        fboSetRenderDimensions(fbo, 0.5, 0.5);
        EXPECT_EQ(fbo->color->uMax, 0.5);
        EXPECT_EQ(fbo->color->vMax, 0.5);
        EXPECT_EQ(fbo->color->width, c.beforeGeneration ? 32u : 64u);
        fboBind(fbo);
        fboUpdateViewport(fbo);
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], 32);
        EXPECT_EQ(viewport[3], 32);
        // Quarters of the rendered part: red left, green right.
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 16, 32);
        fillViewport(1, 0, 0, 0);
        glScissor(16, 0, 16, 32);
        fillViewport(0, 1, 0, 0);
        // Has to be off before the window is drawn, or the box would clip that too.
        glDisable(GL_SCISSOR_TEST);
        fboBind(nullptr);
        // In GL the viewport is separate from the frame buffer binding, so returning to the window
        // takes this second call.
        fboUpdateViewport(nullptr);
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], 64);
        drawFullScreen(fbo->color);
        expectPixels(c.label, c.pixels);
    }
}

TEST_F(FboTest, DepthTextureKeepsTheNearerSurface)
{
    struct Case {
        const char *label;
        int storeDepth;
        uint32_t expected;
    } cases[] = {{"with depth", 1, RED}, {"without depth", 0, GREEN}};
    for (const Case &c : cases) {
        Fbo *fbo = fboInit(c.label);
        fboSetDimensions(fbo, 32, 32);
        fboStoreDepth(fbo, c.storeDepth);
        ASSERT_EQ(fboGenerateFramebuffer(fbo), 1);
        EXPECT_EQ(fbo->depth != nullptr, c.storeDepth == 1);
        fboBind(fbo);
        fboUpdateViewport(fbo);
        glEnable(GL_DEPTH_TEST);
        // With GL's default depth range these depths become 0.25 and 0.75. The nearer red is drawn
        // first, so the later green wins just where no depth buffer rejects it.
        fillViewport(1, 0, 0, -0.5f);
        fillViewport(0, 1, 0, 0.5f);
        fboBind(nullptr);
        fboUpdateViewport(nullptr);
        drawFullScreen(fbo->color);
        expectPixels(c.label, {{32, 32, c.expected}});
    }
    // Looked up by name because the loop ended with the frame buffer that has no depth texture.
    Texture *depth = getFboFromMemory("with depth")->depth;
    ASSERT_NE(depth, nullptr);
    EXPECT_STREQ(depth->name, "with depth.depth.fbo");
    glBindTexture(GL_TEXTURE_2D, depth->id);
    GLint mode = 0, func = 0, filter = 0, wrap = 0, format = 0;
    // With this compare mode a lookup yields the result of comparing the r coordinate with the
    // stored depth, as shadow mapping needs, and not the depth itself.
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, &mode);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, &func);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(mode, GL_COMPARE_R_TO_TEXTURE);
    EXPECT_EQ(func, GL_LEQUAL);
    EXPECT_EQ(filter, GL_LINEAR);
    EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
    // A driver may report a sized format of its own choice for a generic depth request, so several
    // are accepted.
    EXPECT_TRUE(format == GL_DEPTH_COMPONENT || format == GL_DEPTH_COMPONENT16 || format == GL_DEPTH_COMPONENT24 ||
                format == GL_DEPTH_COMPONENT32)
        << std::hex << format;
}

TEST_F(FboTest, BindTexturesPutsDepthOnUnitOneAndColourOnUnitZero)
{
    Fbo *fbo = fboInit("plain");
    fboSetDimensions(fbo, 16, 16);
    ASSERT_EQ(fboGenerateFramebuffer(fbo), 1);
    fboStoreDepth(fbo, 1);
    EXPECT_EQ(fbo->depth, nullptr);  // only the next generation makes one
    fboBindTextures(fbo);
    GLint active = 0, bound = -1;
    // Checked first because the binding query and glIsEnabled(GL_TEXTURE_2D) both answer for the
    // active unit.
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, (GLint)fbo->color->id);
    glActiveTexture(GL_TEXTURE1);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    // Without a depth texture unit one has nothing bound, yet texturing is enabled there.
    EXPECT_EQ(bound, 0);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    glActiveTexture(GL_TEXTURE0);
    fboBindTextures(nullptr);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
}

TEST_F(FboTest, EarlyReleasesAreHarmlessToTheRegistry)
{
    Fbo *fbo = fboInit("feedback");
    fboSetDimensions(fbo, 16, 16);
    fboStoreDepth(fbo, 1);
    ASSERT_EQ(fboGenerateFramebuffer(fbo), 1);
    Texture *oldColor = fbo->color;
    ASSERT_EQ(fboGenerateFramebuffer(fbo), 1);
    // The replaced texture is marked released but its object can still be read, and the name now
    // leads to the new one.
    EXPECT_NE(fbo->color, oldColor);
    EXPECT_TRUE(oldColor->released);
    EXPECT_EQ(getTextureFromMemory("feedback.color.fbo"), fbo->color);
    // A script that ends the frame buffer while rendering into it leaves the window's viewport.
    fboBind(fbo);
    fboUpdateViewport(fbo);
    logCaptureStart();
    fboDeinit(fbo);
    // The second call must do nothing: the log below may hold one deinitializing line.
    fboDeinit(fbo);
    std::string log = logCaptureStop();
    EXPECT_EQ(countOccurrences(log, "Deinitializing FBO 'feedback'"), 1) << log;
    // The attachments go with the frame buffer, not at the next deep release.
    EXPECT_EQ(countOccurrences(log, "Cleaning 'feedback.color.fbo'"), 1) << log;
    EXPECT_EQ(countOccurrences(log, "Cleaning 'feedback.depth.fbo'"), 1) << log;
    EXPECT_EQ(getTextureFromMemory("feedback.color.fbo"), nullptr);
    EXPECT_EQ(getFboFromMemory("feedback"), nullptr);
    EXPECT_FALSE(fboIsLive(fbo));
    viewReset();
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    // 64 is the window's width; the frame buffer's own 16 would mean its viewport had survived.
    EXPECT_EQ(viewport[2], 64);
    Fbo *again = fboInit("feedback");
    // The name is free again, but the new object may not take the old address, so a stale pointer
    // is not mistaken for it.
    EXPECT_NE(again, fbo);
    logCaptureStart();
    memoryDeinit();
    log = logCaptureStop();
    EXPECT_EQ(countOccurrences(log, "Deinitializing FBO 'feedback'"), 1) << log;
    // The new frame buffer was never generated and owns no textures, so a cleaning line here would
    // mean the old attachments were released twice.
    EXPECT_EQ(countOccurrences(log, "Cleaning 'feedback."), 0) << log;
}

TEST_F(FboTest, MissingExtensionRefusesEachOperationOnce)
{
    Fbo *fbo = fboInit("unbound");
    logCaptureStart();
    // Names just the buffer object extension, which leaves the frame buffer functions unbound.
    openGlExtensionsBind("GL_ARB_vertex_buffer_object", openGlGetProcAddress);
    int first = fboGenerateFramebuffer(fbo);
    int second = fboGenerateFramebuffer(fbo);
    fboBind(fbo);
    fboBind(nullptr);
    std::string log = logCaptureStop();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
    // A refused generation leaves the id at 0, and the same object can still be generated once the
    // functions are bound.
    EXPECT_EQ(fbo->id, 0u);
    EXPECT_EQ(countOccurrences(log, "ERROR: OpenGL extension entry points for 'fboGenerateFramebuffer' are not loaded"),
              1)
        << log;
    EXPECT_EQ(countOccurrences(log, "ERROR: OpenGL extension entry points for 'fboBind' are not loaded"), 1) << log;
    logCaptureStart();
    // Binds the real driver's functions again; the capture around it just keeps the startup lines
    // out of the output.
    openGlExtensionsInit();
    logCaptureStop();
    EXPECT_EQ(fboGenerateFramebuffer(fbo), 1);
}

}  // namespace
