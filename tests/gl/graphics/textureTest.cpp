/*
 * Draws a small texture of four coloured quadrants through the texture setters and reads window
 * pixels back to check where the quad lands, how it is turned and how it blends. The two table
 * tests reset the texture, let a case change what it needs, draw, and compare pixels. The other
 * tests look at the GL state a draw leaves, the fields the setters store, and lookup and release
 * by name. The image is red at the lower left, green at the lower right, blue at the upper left
 * and white at the upper right, so a pixel's colour tells orientation as well as position.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "graphicsFixture.h"

namespace {

class TextureTest : public GraphicsTest {};

TEST_F(TextureTest, DrawTexturePlacesTheQuadOnTheCanvas)
{
    struct Case {
        const char *label;
        std::function<void(Texture *)> place;
        std::vector<PixelCheck> pixels;
    } cases[] = {
        {"custom size",
         [](Texture *t) {
             // Starting at 8 with a size of 32 x 16, the quad fills columns 8 to 39 and rows 8 to
             // 23, so (39, 23) is its last pixel and (40, 23) is already outside.
             setTexturePosition(t, 8, 8, 0);
             setCustomDimensionToTexture(t, 32, 16);
         },
         {{8, 8, LIT}, {39, 23, LIT}, {11, 10, RED}, {36, 10, GREEN}, {11, 21, BLUE}, {36, 21, WHITE}, {7, 8, BLACK}, {40, 23, BLACK}, {20, 24, BLACK}}},
        {"one custom axis keeps the image height",
         [](Texture *t) {
             setTexturePosition(t, 8, 8, 0);
             // A zero axis falls back to the image's own 8 pixels, which the scale then doubles:
             // rows 8 to 23 again.
             setCustomDimensionToTexture(t, 32, 0);
             setTextureScale(t, 1, 2);
         },
         {{39, 23, LIT}, {39, 24, BLACK}, {11, 10, RED}, {36, 21, WHITE}}},
        {"centred on both axes",
         [](Texture *t) {
             // 8 * 4 makes 32 pixels, and (64 - 32) / 2 leaves a margin of 16, hence pixels 16 to
             // 47.
             setTextureScale(t, 4, 4);
             setTextureCenterAlignment(t, 1);
         },
         {{16, 16, LIT}, {47, 47, LIT}, {15, 16, BLACK}, {48, 47, BLACK}, {20, 20, RED}, {43, 43, WHITE}}},
        {"centred and shifted",
         [](Texture *t) {
             setTextureScale(t, 4, 4);
             setTextureCenterAlignment(t, 1);
             // With centring on, the position is an offset from the centred place: 16 + 10 = 26 is
             // the first lit column.
             setTexturePosition(t, 10, 0, 0);
         },
         {{26, 16, LIT}, {25, 16, BLACK}, {57, 47, LIT}, {58, 47, BLACK}, {30, 20, RED}}},
        {"centred horizontally",
         [](Texture *t) {
             setTextureScale(t, 4, 4);
             // Mode 2 centres x alone, so y still comes from the position and the rows are 4 to
             // 35.
             setTextureCenterAlignment(t, 2);
             setTexturePosition(t, 0, 4, 0);
         },
         {{16, 4, LIT}, {16, 3, BLACK}, {47, 35, LIT}, {47, 36, BLACK}, {20, 8, RED}, {43, 31, WHITE}}},
        {"centred vertically",
         [](Texture *t) {
             setTextureScale(t, 4, 4);
             // Mode 3 centres y alone, and x keeps its position of 4.
             setTextureCenterAlignment(t, 3);
             setTexturePosition(t, 4, 0, 0);
         },
         {{4, 16, LIT}, {3, 16, BLACK}, {35, 47, LIT}, {36, 47, BLACK}, {8, 20, RED}, {31, 43, WHITE}}},
        {"half-size canvas",
         [](Texture *t) {
             // The smaller canvas still fills the 64-pixel window, so one canvas unit covers two
             // pixels and 16 units end at pixel 31.
             setTextureCanvasDimensions(t, 32, 32);
             setCustomDimensionToTexture(t, 16, 16);
         },
         {{0, 0, LIT}, {31, 31, LIT}, {32, 31, BLACK}, {31, 32, BLACK}, {4, 4, RED}, {27, 27, WHITE}}},
        {"turned a quarter counterclockwise",
         [](Texture *t) {
             setTexturePosition(t, 16, 16, 0);
             setTextureScale(t, 4, 4);
             // The quad turns about its own centre (32, 32) and so stays on pixels 16 to 47. A z
             // axis of -1 makes a positive angle counterclockwise, the reverse of glRotatef: blue
             // moves from the upper left to the lower left.
             setTextureRotation(t, 0, 0, 90, 0, 0, -1);
         },
         {{20, 20, BLUE}, {43, 20, RED}, {43, 43, GREEN}, {20, 43, WHITE}}},
        {"turned a quarter clockwise",
         [](Texture *t) {
             setTexturePosition(t, 16, 16, 0);
             setTextureScale(t, 4, 4);
             setTextureRotation(t, 0, 0, 90, 0, 0, 1);
         },
         {{20, 20, GREEN}, {43, 20, WHITE}, {43, 43, BLUE}, {20, 43, RED}}},
        {"half turn about the lower-left corner through the pivot",
         [](Texture *t) {
             setTexturePosition(t, 32, 32, 0);
             setTextureScale(t, 2, 2);
             // Scaled to 16 pixels, the quad has its centre at (40, 40). The pivot of 8, 8 moves
             // the turning point to its corner (32, 32), so the half turn lands it on pixels 16 to
             // 31 and leaves its old place black.
             setTexturePivot(t, 8, 8, 0);
             setTextureRotation(t, 0, 0, 180, 0, 0, -1);
         },
         {{18, 18, WHITE}, {29, 29, RED}, {33, 33, BLACK}, {15, 20, BLACK}}},
        {"texture coordinates of the lower-left quarter",
         [](Texture *t) {
             setTexturePosition(t, 8, 8, 0);
             setCustomDimensionToTexture(t, 32, 32);
             // Stopping at 0.5 stretches the red quarter over the whole quad, so even (34, 34),
             // white with the full range, is red.
             setTextureUvDimensions(t, 0, 0, 0.5, 0.5);
         },
         {{12, 12, RED}, {20, 20, RED}, {34, 34, RED}}},
        {"mirrored texture coordinates",
         [](Texture *t) {
             setTexturePosition(t, 8, 8, 0);
             setCustomDimensionToTexture(t, 32, 32);
             setTextureUvDimensions(t, 1, 1, 0, 0);
         },
         {{12, 12, WHITE}, {36, 36, RED}}},
        {"multiplying blend over grey",
         [](Texture *t) {
             // Replaces the loop's black clear, because a multiplying blend over black would show
             // nothing.
             glClearColor(0.5f, 0.5f, 0.5f, 1);
             glClear(GL_COLOR_BUFFER_BIT);
             setTexturePosition(t, 8, 8, 0);
             setCustomDimensionToTexture(t, 32, 32);
             // The result is destination times source colour: grey 0.5 times red gives (128, 0,
             // 0), and times white stays grey.
             setTextureBlendFunc(t, GL_ZERO, GL_SRC_COLOR);
         },
         {{12, 12, rgba(128, 0, 0)}, {36, 36, rgba(128, 128, 128)}, {4, 4, rgba(128, 128, 128)}}},
    };
    Texture *texture = makeQuadrantTexture();
    for (const Case &c : cases) {
        clear(0, 0, 0);
        // The cases share one texture, so position, scale and rotation must go back to their
        // defaults first. Canvas and texture coordinates are then set explicitly, or the half-size
        // and mirrored cases would leak into the next one.
        setTextureDefaults(texture);
        setTextureCanvasDimensions(texture, TEST_SIZE, TEST_SIZE);
        setTextureUvDimensions(texture, 0, 0, 1, 1);
        c.place(texture);
        drawTexture(texture);
        expectPixels(c.label, c.pixels);
    }
    // Once flushed, the state is as every draw leaves it.
    glStateSettle();
    EXPECT_EQ(perspective2dGetCount(), 0);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

TEST_F(TextureTest, ExtraUnitsAreBoundForTheDrawAndReleasedAfter)
{
    Texture *texture = makeQuadrantTexture();
    // One grey throughout, so the expected product does not depend on which coordinate unit 1
    // samples.
    Texture *grey = makeTexture("grey", 2, 2, [](int, int) { return imageWord(128, 128, 128); });
    setTextureUnitTexture(texture, 1, grey);
    setTexturePosition(texture, 8, 8, 0);
    setCustomDimensionToTexture(texture, 32, 32);
    drawTexture(texture);
    // Unit 1 modulates with the grey texture at its current coordinate.
    expectPixels("unit 1 grey", {{12, 12, rgba(128, 0, 0)}, {36, 36, rgba(128, 128, 128)}, {4, 4, BLACK}});
    // Neither starting value is one the checks accept, so a query that wrote nothing would fail
    // them.
    GLint active = 0, bound = -1;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE0);
    glActiveTexture(GL_TEXTURE1);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
    // Binding queries answer for the active unit, so unit 0 has to be selected before its own
    // binding is read.
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
}

TEST_F(TextureTest, ThreeDimensionalQuadIsCentredOnItsPositionInTheScene)
{
    // Half of 38.6 is 19.3, so at the origin the quad reaches from about 12.7 to 51.3: 17 is
    // inside, 11 outside. At distance 4 it halves to about 22.4 to 41.6. The half turn about x
    // shows the quad's back, which must still be drawn.
    struct Case {
        const char *label;
        std::function<void(Texture *)> place;
        std::vector<PixelCheck> pixels;
    } cases[] = {
        // One unit at distance 2 spans about 38.6 of the 64 pixels.
        {"at the origin", [](Texture *) {}, {{17, 17, RED}, {47, 47, WHITE}, {11, 32, BLACK}, {53, 32, BLACK}}},
        {"twice as far", [](Texture *t) { setTexturePosition(t, 0, 0, -2); },
         {{25, 25, RED}, {39, 39, WHITE}, {20, 32, BLACK}, {44, 32, BLACK}}},
        {"edge-on about y", [](Texture *t) { setTextureRotation(t, 0, 90, 0, 0, -1, 0); },
         {{20, 32, BLACK}, {44, 32, BLACK}}},
        {"upside down about x", [](Texture *t) { setTextureRotation(t, 180, 0, 0, -1, 0, 0); },
         {{17, 17, BLUE}, {47, 47, GREEN}}},
    };
    Texture *texture = makeQuadrantTexture();
    for (const Case &c : cases) {
        clear(0, 0, 0);
        viewReset();
        setTextureDefaults(texture);
        // Must come before the case's own setters: on a two-dimensional texture they drop z and
        // the turns about x and y.
        setTexturePerspective3d(texture, 1);
        c.place(texture);
        drawTexture(texture);
        expectPixels(c.label, c.pixels);
    }
}

TEST_F(TextureTest, SettersKeepTwoDimensionalTexturesInTheCanvasPlane)
{
    Texture *texture = makeQuadrantTexture();
    // The texture is still two-dimensional here, so the z of 3 is stored as 0.
    setTexturePosition(texture, 1, 2, 3);
    setTexturePivot(texture, 4, 5, 6);
    setTextureRotation(texture, 10, 20, 30, 1, 1, 1);
    // Switching modes does not bring back what the earlier calls dropped; the values have to be
    // set again.
    setTexturePerspective3d(texture, 1);
    EXPECT_EQ(texture->position.z, 0);
    EXPECT_EQ(texture->pivot.z, 0);
    EXPECT_EQ(texture->rotation.x, 0);
    EXPECT_EQ(texture->rotation.y, 0);
    EXPECT_EQ(texture->rotation.z, 30);
    EXPECT_EQ(texture->rotationAxis.y, 0);
    EXPECT_EQ(texture->rotationAxis.z, 1);
    setTexturePosition(texture, 1, 2, 3);
    setTextureRotation(texture, 10, 20, 30, 1, 1, 1);
    EXPECT_EQ(texture->position.z, 3);
    EXPECT_EQ(texture->rotation.x, 10);
    // The zero height is resolved when it is set: the field holds the image's 8, not 0.
    setCustomDimensionToTexture(texture, 100, 0);
    EXPECT_EQ(texture->customWidth, 100u);
    EXPECT_EQ(texture->customHeight, 8u);
    // The defaults restore the image size but leave the three-dimensional mode on.
    setTextureDefaults(texture);
    EXPECT_EQ(texture->customWidth, 8u);
    EXPECT_EQ(texture->perspective3d, 1);
    EXPECT_EQ(texture->unitTextures[0], texture->id);
}

TEST_F(TextureTest, ReleasedTextureIsSkippedByNameAndReleasedOnce)
{
    // Two live textures may share a name; the lookup gives the first one created until it is
    // released.
    Texture *first = makeQuadrantTexture("twice");
    Texture *second = makeQuadrantTexture("twice");
    EXPECT_EQ(getTextureFromMemory("twice"), first);
    textureDeinit(first);
    // The struct outlives its release, so the flag can still be read.
    EXPECT_TRUE(first->released);
    EXPECT_FALSE(textureIsLive(first));
    EXPECT_TRUE(textureIsLive(second));
    EXPECT_EQ(getTextureFromMemory("twice"), second);
    logCaptureStart();
    // A second release does nothing. The one log line expected comes from the second texture,
    // which the cleanup of the whole kind releases.
    textureDeinit(first);
    memoryDeinitType(KIND_TEXTURE);
    std::string log = logCaptureStop();
    EXPECT_EQ(countOccurrences(log, "Cleaning 'twice'"), 1) << log;
}

}  // namespace
