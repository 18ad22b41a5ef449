/*
 * Checks that the engine's light records and the fixed-function OpenGL light state stay in step. A
 * test changes lights through the C++ calls or, in the last test, through script, then reads GL
 * back with glIsEnabled or glGetLightfv, or searches the captured log. The fixture begins each
 * test with a current context, an identity modelview and freshly initialised lights.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glContext.h"
#include "logCapture.h"
#include "moduleReset.h"
#include "scriptedDemo.h"
#include "system/datatypes/memory.h"
#include "system/graphics/object/lighting.h"
#include "system/graphics/object/object3d.h"
#include "system/javascript/javascript.h"

namespace {

class LightingTest : public GlTest {
protected:
    LightingTest() : GlTest(64, 64, 0) {}
    void SetUp() override
    {
        GlTest::SetUp();
        // GL transforms a light position by the modelview in force when it is set, so only an
        // identity matrix lets the tests read back the numbers they passed in.
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        lightingInit();
    }
    void TearDown() override { memoryDeinit(); }
};

// Reads four floats of a GL light parameter.
std::vector<float> glLight(GLenum light, GLenum parameter)
{
    float values[4] = {};
    glGetLightfv(light, parameter, values);
    return std::vector<float>(values, values + 4);
}

TEST_F(LightingTest, LightingFollowsTheLightsThatAreOn)
{
    EXPECT_EQ(isLightingEnabled(), 0);
    lightSetOn(0);
    lightSetOn(1);
    EXPECT_EQ(isLightingEnabled(), 1);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
    lightSetOff(0);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING)) << "light 1 is still on";
    lightSetOff(1);
    EXPECT_EQ(isLightingEnabled(), 0);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
}

TEST_F(LightingTest, RecordsReachOpenGlWhenSwitchedOn)
{
    lightSetDiffuseColor(1, 1, 0, 0, 1);
    // GL starts every light except light 0 with a black diffuse colour, so black here means the
    // red has not been sent yet.
    EXPECT_EQ(glLight(GL_LIGHT1, GL_DIFFUSE), (std::vector<float>{0, 0, 0, 1})) << "stored only";
    lightSetDiffuseColor(2, 0, 1, 0, 1);
    lightSetOn(2);
    lightSetOff(2);
    EXPECT_EQ(glLight(GL_LIGHT2, GL_DIFFUSE), (std::vector<float>{0, 0, 0, 1})) << "off resets the GL light";
    lightSetOn(2);
    EXPECT_EQ(glLight(GL_LIGHT2, GL_DIFFUSE), (std::vector<float>{0, 1, 0, 1})) << "on restores the record";
    setLight4ub(GL_LIGHT0, GL_DIFFUSE, 255, 128, 0, 255);
    std::vector<float> diffuse = glLight(GL_LIGHT0, GL_DIFFUSE);
    EXPECT_FLOAT_EQ(diffuse[1], 128 / 255.0f);
    EXPECT_FLOAT_EQ(diffuse[0], 1);
}

TEST_F(LightingTest, PositionFollowsItsObjectAsADirection)
{
    Object3d *object = memoryAllocateObject(nullptr);
    object->name = strdup("lamp");
    object->position = {1, 2, 3};
    lightSetPosition(3, 0, 0, 1);
    lightSetPositionObject(3, object);
    lightSetOn(3);
    // The object's position plus the light's own offset: (1, 2, 3) + (0, 0, 1) = (1, 2, 4). A w of
    // 0 makes it a direction.
    EXPECT_EQ(glLight(GL_LIGHT3, GL_POSITION), (std::vector<float>{1, 2, 4, 0}));
    memoryDeinit();
    // The record holds a handle rather than a bare pointer, so after the free it resolves to null
    // and the next switch-on falls back to the plain offset (0, 0, 1).
    EXPECT_EQ(handleGet(lightGet(3)->positionObject, KIND_OBJECT), nullptr) << "a freed object is forgotten";
    lightSetOn(3);
    EXPECT_EQ(glLight(GL_LIGHT3, GL_POSITION), (std::vector<float>{0, 0, 1, 0}));
}

TEST_F(LightingTest, ScriptLightIdsOutOfRangeAreIgnored)
{
    ScriptedDemo demo;
    demo.writeDemo("", "");
    demo.start();
    logCaptureStart();
    jsEvalString("lightSetOn(8); lightSetDiffuseColor(100, 1, 1, 1, 1); lightSetPositionObject(0, 5);"
                 "debugPrint('lighting ' + isLightingEnabled());");
    std::string log = logCaptureStop();
    // Ids run from 0 to 7, which makes 8 the first one refused. The final 'lighting 0' shows that
    // the script ran on and no light came on.
    EXPECT_EQ(countOccurrences(log, "ERROR: Incorrect light id '8'! Maximum lights:'8'"), 1) << log;
    EXPECT_EQ(countOccurrences(log, "ERROR: Incorrect light id '100'! Maximum lights:'8'"), 1);
    EXPECT_NE(log.find("lightSetPositionObject"), std::string::npos);
    EXPECT_NE(log.find("lighting 0"), std::string::npos);
}

}  // namespace
