/*
 * Draws the built-in 3D objects into a small window and judges them by sampled pixels, by the
 * modelview matrix a draw leaves behind and by the captured log. A test makes its objects through
 * the named shape setters, prepares camera and GL switches itself, and then calls drawObject, so
 * the result depends on the state set just before that call. Objects live in a registry keyed by
 * name, which is why two setter calls with one name meet the same object.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphicsFixture.h"
#include "system/graphics/object/basic3dshapes.h"
#include "system/graphics/object/object3dDraw.h"

namespace {

class ObjectTest : public GraphicsTest {};

TEST_F(ObjectTest, EveryCubeFaceFacesOutwardsWithItsNormal)
{
    // Seen from each axis with back faces culled and a light at the eye, only a face that
    // winds counterclockwise from outside and whose normal points at the eye shows bright.
    struct Case {
        const char *label;
        float eye[3];
        // Must not be parallel to the view direction, so the two views along y take z as up.
        float up[3];
    } cases[] = {
        {"+x", {3, 0, 0}, {0, 1, 0}}, {"-x", {-3, 0, 0}, {0, 1, 0}}, {"+y", {0, 3, 0}, {0, 0, 1}},
        {"-y", {0, -3, 0}, {0, 0, 1}}, {"+z", {0, 0, 3}, {0, 1, 0}}, {"-z", {0, 0, -3}, {0, 1, 0}},
    };
    Object3d *cube = setObjectCubeData("cube");
    for (const Case &c : cases) {
        clear(0, 0, 0);
        setCameraPosition(c.eye[0], c.eye[1], c.eye[2]);
        setCameraUpVector(c.up[0], c.up[1], c.up[2]);
        viewReset();
        glEnable(GL_CULL_FACE);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        // With lighting on, GL ignores the current colour unless colour material routes it into
        // the material's ambient and diffuse parts.
        glEnable(GL_COLOR_MATERIAL);
        drawObject(cube, "Camera01", 0, 0);
        glDisable(GL_COLOR_MATERIAL);
        glDisable(GL_LIGHTING);
        glDisable(GL_CULL_FACE);
        uint32_t centre = glTestPixel(32, 32);
        // A white face with its normal turned away gets only GL's default global ambient of 0.2,
        // about 51 of 255, and a culled face leaves the black clear colour. The limit of 200 tells
        // both from a lit face.
        EXPECT_GT(centre >> 24, 200u) << c.label << ": " << pixelText(centre);
        expectPixels(c.label, {{1, 1, BLACK}});
    }
}

TEST_F(ObjectTest, CubeFacesCarryTheirTextureCorners)
{
    // The front face (+z) runs from s,t 0,0 at its lower left to 1,1 at its upper right.
    Texture *texture = makeQuadrantTexture();
    Object3d *cube = setObjectCubeData("cube");
    setCameraPosition(0, 0, 3);
    viewReset();
    glEnable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);
    // The cube is given no texture of its own here, so the one bound by the test is drawn. The
    // samples at 22 and 42 lie on either side of the centre at 32, so a swapped or mirrored s or t
    // would exchange colours.
    glBindTexture(GL_TEXTURE_2D, texture->id);
    drawObject(cube, "Camera01", 0, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    // The face spans about 16 to 48 pixels.
    expectPixels("front face", {{22, 22, RED}, {42, 22, GREEN}, {22, 42, BLUE}, {42, 42, WHITE}, {14, 32, BLACK}});
}

TEST_F(ObjectTest, QuadricShapesFollowTheirData)
{
    Object3d *sphere = setObjectSphereData("sphere", 0.5, 16, 16);
    // At the same distance one unit is about 38 pixels: the hole of radius 0.3 ends near 43 and
    // the rim of radius 0.6 near 55, so 50 lies in the ring and 60 outside it.
    Object3d *disk = setObjectDiskData("disk", 0.3, 0.6, 24, 2);
    Object3d *cylinder = setObjectCylinderData("cylinder", 0.3, 0.3, 1, 16, 1);
    struct Case {
        const char *label;
        Object3d *object;
        float eye[3];
        std::vector<PixelCheck> pixels;
    } cases[] = {
        // Half a unit at distance 2 spans about 19 pixels.
        {"sphere", sphere, {0, 0, 2}, {{32, 32, WHITE}, {32, 48, WHITE}, {32, 54, BLACK}, {10, 32, BLACK}}},
        {"disk with its hole", disk, {0, 0, 2}, {{32, 32, BLACK}, {32, 50, WHITE}, {50, 32, WHITE}, {32, 60, BLACK}}},
        // Seen from the side, the cylinder runs from z 0 towards the viewer's left along +z.
        {"cylinder along +z", cylinder, {2, 0, 0.5f}, {{32, 32, WHITE}, {18, 32, WHITE}, {46, 32, WHITE},
                                                        {32, 50, BLACK}, {60, 32, BLACK}, {4, 32, BLACK}}},
    };
    for (const Case &c : cases) {
        clear(0, 0, 0);
        setCameraPosition(c.eye[0], c.eye[1], c.eye[2]);
        // The cylinder, picked out by its eye z of 0.5, is viewed at the middle of its length; the
        // other shapes are viewed at the origin.
        setCameraLookAt(0, 0, c.eye[2] == 0.5f ? 0.5f : 0);
        viewReset();
        drawObject(c.object, "Camera01", 0, 0);
        expectPixels(c.label, c.pixels);
    }
}

TEST_F(ObjectTest, TransformTurnsAboutThePivotAndCustomObjectsCompound)
{
    Object3d *custom = loadObjectBasicShape("frame", OBJECT_TYPE_CUSTOM);
    setObjectPivot(custom, 1, 0, 0);
    // The expected values take this as a counterclockwise quarter turn: the origin lies at (-1, 0)
    // from the pivot and lands at (0, -1) from it.
    setObjectRotation(custom, 0, 0, 90, 0, 0, -1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    drawObject(custom, "Camera01", 0, 0);
    GLfloat m[16];
    // GL returns the matrix column by column, so m[12] and m[13] are where the origin ends up.
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    // The origin turns a quarter about (1, 0, 0) to (1, -1, 0).
    EXPECT_NEAR(m[12], 1, 1e-6);
    EXPECT_NEAR(m[13], -1, 1e-6);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    drawObject(custom, "Camera01", 0, 0);
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    // A second draw multiplies on: a half turn in all, taking the origin on to (1, 0) + R(0, -1) = (2, 0).
    EXPECT_NEAR(m[0], -1, 1e-6);
    EXPECT_NEAR(m[12], 2, 1e-6);
    EXPECT_NEAR(m[13], 0, 1e-6);
    glLoadIdentity();
    // A shape pops its transform again, also with zero rotation axes.
    Object3d *cube = setObjectCubeData("cube");
    setObjectRotation(cube, 45, 45, 45, 0, 0, 0);
    drawObject(cube, "Camera01", 0, 0);
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    // Compared exactly, since popping brings back the very identity loaded before and involves no
    // arithmetic.
    EXPECT_EQ(m[0], 1);
    EXPECT_EQ(m[12], 0);
}

TEST_F(ObjectTest, ObjectsAreFoundByNameAndKeepTheirFirstType)
{
    Object3d *sphere = setObjectSphereData("ball", 1, 8, 8);
    // A second call with a known name updates that object in place instead of making another.
    EXPECT_EQ(setObjectSphereData("ball", 2, 10, 12), sphere);
    EXPECT_EQ(sphere->sphere.radius, 2);
    EXPECT_EQ(sphere->sphere.stacks, 12);
    EXPECT_EQ(loadObjectBasicShape("ball", OBJECT_TYPE_CUBE), sphere);
    EXPECT_EQ(sphere->type, OBJECT_TYPE_SPHERE);
    std::string longName(200, 'n');
    // Names are cut to 127 characters.
    Object3d *cut = setObjectCubeData(longName.c_str());
    EXPECT_EQ(std::string(cut->name), longName.substr(0, 127));
}

TEST_F(ObjectTest, ShapeOfTheModelTypeIsRefusedOnceAndReleasedAsAShape)
{
    Object3d *object = loadObjectBasicShape("strange", OBJECT_TYPE_MODEL);
    logCaptureStart();
    drawObject(object, "Camera01", 0, 0);
    drawObject(object, "Camera01", 0, 0);
    std::string log = logCaptureStop();
    EXPECT_EQ(countOccurrences(log, "ERROR: Object 'strange' not drawn: no 3DS model is loaded"), 1) << log;
    expectPixels("nothing drawn", {{32, 32, BLACK}});
    logCaptureStart();
    // Released under a second capture, so that the count covers the release alone.
    memoryDeinitType(KIND_OBJECT);
    log = logCaptureStop();
    EXPECT_EQ(countOccurrences(log, "Cleaning 'strange'"), 1) << log;
}

TEST_F(ObjectTest, ClearDepthClearsOnlyTheDepthBuffer)
{
    Object3d *near = setObjectCubeData("near");
    Object3d *far = setObjectCubeData("far");
    setObjectColor(near, 1, 0, 0, 1);
    setObjectColor(far, 0, 1, 0, 1);
    setObjectPosition(far, 0, 0, -1);
    drawObject(near, "Camera01", 0, 0);
    drawObject(far, "Camera01", 0, 0);
    expectPixels("depth tested", {{32, 32, RED}});
    // The far cube lost the depth test against the near one in the draw before. With the third
    // argument at 1 the old depths are gone, so its green passes although it lies further away.
    drawObject(far, "Camera01", 1, 0);
    expectPixels("depth cleared", {{32, 32, GREEN}});
}

}  // namespace
