#include <GL/gl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "scriptEval.h"
#include "glContext.h"
#include "logCapture.h"
#include "system/debug/debug.h"
#include "scriptedDemo.h"
#include "system/graphics/object/object3d.h"
#include "system/graphics/texture.h"
#include "system/io/io.h"
#include "system/javascript/javascript.h"
#include "system/rocket/synceditor.h"

namespace {

const std::string IMAGE = std::string(SOURCE_DIR) + "/tests/fixtures/pngsuite/basn2c08.png";
const std::string OTHER_IMAGE = std::string(SOURCE_DIR) + "/tests/fixtures/pngsuite/basn0g08.png";

// Evaluates code in the demo's interpreter; its result as text, or "error: ..." when it threw.
std::string run(const std::string &code)
{
    return scriptEval(jsGetContext(), code);
}

// A demo with one live object of every kind in t, f, s and tr, and released ones in gt, gf, gs and gtr.
class CheckedObjects : public testing::Test {
protected:
    ScriptedDemo demo;
    void SetUp() override
    {
        demo.writeDemo("", "");
        ASSERT_EQ(setStartPath(demo.path("demoengine").c_str()), 0);
        ASSERT_EQ(syncEditorInit(), 1);
        demo.start();
        run("var gtr = syncEditorGetTrack('gone');");
        ASSERT_EQ(syncEditorInit(), 1);  // a new device: the first one's tracks are gone
        run("var t = imageLoadImage('" + IMAGE + "'), gt = imageLoadImage('" + OTHER_IMAGE +
            "');"
            "var f = fboInit('f'), gf = fboInit('gone'); fboDeinit(gf.ptr);"
            "var s = loadObjectBasicShape('s', 'CUBE'), gs = loadObjectBasicShape('gone', 'CUBE');"
            "var tr = syncEditorGetTrack('tr');");
        textureDeinit(getTextureFromMemory(OTHER_IMAGE.c_str()));
        objectDeinit(getObjectFromMemory("gone"));
    }
    void TearDown() override { syncEditorDeinit(); }
};

// A script function that takes an engine object: the call with X where the object goes.
struct ObjectCall {
    const char *call;
    int argument;      // 1-based position of X
    const char *kind;  // the script variable of a live object of the right kind
    bool optional;     // null and undefined are accepted (they clear a setting)
};

const ObjectCall OBJECT_CALLS[] = {
    {"drawTexture(X)", 1, "t", false},
    {"setTextureCenterAlignment(X, 1)", 1, "t", false},
    {"setTexturePerspective3d(X, 1)", 1, "t", false},
    {"setTextureDefaults(X)", 1, "t", false},
    {"setTextureSizeToScreenSize(X)", 1, "t", false},
    {"setTextureBlendFunc(X, 1, 1)", 1, "t", false},
    {"setCustomDimensionToTexture(X, 1, 1)", 1, "t", false},
    {"setTextureCanvasDimensions(X, 1, 1)", 1, "t", false},
    {"setTextureUvDimensions(X, 0, 0, 1, 1)", 1, "t", false},
    {"setTexturePivot(X, 1, 1, 1)", 1, "t", false},
    {"setTexturePosition(X, 1, 1, 1)", 1, "t", false},
    {"setTextureScale(X, 1, 1)", 1, "t", false},
    {"setTextureRotation(X, 1, 1, 1, 1, 1, 1)", 1, "t", false},
    {"setTextureUnitTexture(X, 1, t.ptr)", 1, "t", false},
    {"setTextureUnitTexture(t.ptr, 1, X)", 3, "t", false},
    {"fboBind(X)", 1, "f", true},
    {"fboDeinit(X)", 1, "f", false},
    {"fboStoreDepth(X, 1)", 1, "f", false},
    {"fboSetDimensions(X, 8, 8)", 1, "f", false},
    {"fboGenerateFramebuffer(X)", 1, "f", false},
    {"fboSetRenderDimensions(X, 1, 1)", 1, "f", false},
    {"fboGetWidth(X)", 1, "f", false},
    {"fboGetHeight(X)", 1, "f", false},
    {"fboUpdateViewport(X)", 1, "f", true},
    {"fboBindTextures(X)", 1, "f", true},
    {"useObjectLighting(X, 1)", 1, "s", false},
    {"useObjectCamera(X, 1)", 1, "s", false},
    {"setObjectScale(X, 1, 1, 1)", 1, "s", false},
    {"setObjectPosition(X, 1, 1, 1)", 1, "s", false},
    {"setObjectPivot(X, 1, 1, 1)", 1, "s", false},
    {"setObjectRotation(X, 1, 1, 1, 1, 1, 1)", 1, "s", false},
    {"setObjectColor(X, 1, 1, 1, 1)", 1, "s", false},
    {"drawObject(X, 'Camera01', 0, 0)", 1, "s", false},
    {"setCameraPositionObject(X)", 1, "s", true},
    {"setCameraTargetObject(X)", 1, "s", true},
    {"lightSetPositionObject(0, X)", 2, "s", true},
    {"syncEditorGetTrackCurrentValue(X)", 1, "tr", false},
};

// Every wrong value for an object of kind: the pointers of the other kinds, the released object
// of the kind, the script object instead of its pointer, and values that are no pointer at all.
std::vector<std::string> wrongValues(const std::string &kind, bool optional)
{
    std::vector<std::string> values = {"g" + kind + ".ptr", kind, "42", "'text'", "{}"};
    for (const char *other : {"t", "f", "s", "tr"}) {
        if (kind != other) {
            values.push_back(std::string(other) + ".ptr");
        }
    }
    if (!optional) {
        values.insert(values.end(), {"null", "undefined"});
    }
    return values;
}

TEST_F(CheckedObjects, EveryWrongObjectIsRefusedWithOneLine)
{
    for (const ObjectCall &c : OBJECT_CALLS) {
        std::string call = c.call;
        std::string name = call.substr(0, call.find('('));
        for (const std::string &value : wrongValues(c.kind, c.optional)) {
            std::string code = call;
            code.replace(code.find('X'), 1, value);
            debugFlushRepeats();  // each case's refusal is a first one, not a repeat of the case before
            logCaptureStart();
            std::string result = run(code);
            std::string log = logCaptureStop();
            EXPECT_EQ(result.find("error"), std::string::npos) << code << ": " << result;
            EXPECT_EQ(countOccurrences(log, "ERROR: "), 1) << code << "\n" << log;
            EXPECT_NE(log.find(name + ": argument " + std::to_string(c.argument) + " '"), std::string::npos)
                << code << "\n" << log;
        }
    }
    // The right objects still work after all the refusals.
    logCaptureStart();
    for (const ObjectCall &c : OBJECT_CALLS) {
        std::string code = c.call;
        code.replace(code.find('X'), 1, std::string(c.kind) + ".ptr");
        if (code.rfind("fboDeinit", 0) != 0) {
            run(code);
        }
    }
    EXPECT_EQ(countOccurrences(logCaptureStop(), "ERROR: "), 0);
}

TEST_F(CheckedObjects, ObjectsThatFollowAReleasedObjectLetGo)
{
    run("var moved = loadObjectBasicShape('moved', 'CUBE'); setObjectPosition(moved.ptr, 5, 0, 0);"
        "setCameraPositionObject(moved.ptr); lightSetPositionObject(1, moved.ptr);");
    objectDeinit(getObjectFromMemory("moved"));
    logCaptureStart();
    run("viewReset(); lightSetOn(1); setObjectPosition(moved.ptr, 1, 1, 1);");
    std::string log = logCaptureStop();
    EXPECT_EQ(countOccurrences(log, "ERROR: "), 1) << log;
    EXPECT_NE(log.find("setObjectPosition: argument 1"), std::string::npos) << log;
}

TEST_F(CheckedObjects, LightIdsMustBeNumbersFromZeroToSeven)
{
    for (const char *code : {"lightSetOn(-1)", "lightSetOn('x')", "lightSetOn()", "lightSetOff(8)",
                             "lightSetAmbientColor(-1, 1, 1, 1, 1)", "lightSetPosition(NaN, 1, 1, 1)",
                             "lightSetPositionObject(-3, s.ptr)", "lightInit(1e10)"}) {
        debugFlushRepeats();
        logCaptureStart();
        run(code);
        std::string log = logCaptureStop();
        EXPECT_EQ(countOccurrences(log, "ERROR: Incorrect light id '"), 1) << code << "\n" << log;
        EXPECT_EQ(countOccurrences(log, "ERROR: "), 1) << code << "\n" << log;
    }
    logCaptureStart();
    run("lightSetOn(7); lightSetOff(0);");
    EXPECT_EQ(countOccurrences(logCaptureStop(), "ERROR: "), 0);
    EXPECT_TRUE(glIsEnabled(GL_LIGHT7));
}

TEST_F(CheckedObjects, ScriptSizedShapesAndDrawCountsAreRefused)
{
    for (const char *code : {"setObjectDiskData('d', 0, 1, 2000000000, 1)",
                             "setObjectSphereData('b', 1, 100000, 100000)",
                             "setObjectCylinderData('c', 1, 1, 1, 1048577, 1)",
                             "glDrawArrays(GL_POINTS, 0, 2147483647)", "glEvalMesh2(GL_FILL, 0, 100000, 0, 100000)",
                             "glEvalMesh1(GL_LINE, -2147483647, 2147483647)"}) {
        logCaptureStart();
        std::string result = run(code);
        std::string log = logCaptureStop();
        EXPECT_EQ(result.find("error"), std::string::npos) << code << ": " << result;
        EXPECT_EQ(countOccurrences(log, "is out of range 0 to 1048576, call ignored"), 1) << code << "\n" << log;
    }
    EXPECT_EQ(run("typeof setObjectDiskData('d', 0, 1, 64, 2).ptr"), "pointer");
}

// Draws a texture over the whole window and reads the window back.
std::vector<uint8_t> drawnPixels(const std::string &variable)
{
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    run("glDisable(GL_DEPTH_TEST); glColor4f(1, 1, 1, 1); setTextureSizeToScreenSize(" + variable + ".ptr);"
        "drawTexture(" + variable + ".ptr);");
    return glTestReadPixels(64, 64);
}

// A script that leaves every pixel-store and pixel-transfer setting and a client array changed
// changes neither what the engine uploads nor what it reads back.
TEST_F(CheckedObjects, HostilePixelStateDoesNotReachTheEngine)
{
    std::filesystem::copy_file(OTHER_IMAGE, demo.path("data/copy.png"));
    run("var before = imageLoadImage('copy.png');");
    std::vector<uint8_t> expected = drawnPixels("before");
    run("glPixelStorei(GL_UNPACK_ROW_LENGTH, 1000000); glPixelStorei(GL_UNPACK_SKIP_ROWS, 1000);"
        "glPixelStorei(GL_UNPACK_SKIP_PIXELS, 77); glPixelStorei(GL_UNPACK_ALIGNMENT, 8);"
        "glPixelStorei(GL_UNPACK_SWAP_BYTES, 1); glPixelStorei(GL_PACK_ROW_LENGTH, 1000000);"
        "glPixelStorei(GL_PACK_SKIP_ROWS, 999); glPixelTransferf(GL_RED_SCALE, 0);"
        "glPixelTransferi(GL_MAP_COLOR, 1); glEnableClientState(GL_VERTEX_ARRAY);");
    logCaptureStart();
    run("var after = imageLoadImage('" + OTHER_IMAGE + "');");
    std::vector<uint8_t> drawn = drawnPixels("after");
    std::string log = logCaptureStop();
    EXPECT_EQ(countOccurrences(log, "ERROR: "), 0) << log;
    EXPECT_TRUE(drawn == expected) << "the upload and the read-back used the engine's own pixel state";
    GLint rowLength = 0;
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
    EXPECT_EQ(rowLength, 1000000) << "the script's own setting is given back";
    run("glPixelStorei(GL_UNPACK_ROW_LENGTH, 0); glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);"
        "glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0); glPixelStorei(GL_UNPACK_ALIGNMENT, 4);"
        "glPixelStorei(GL_UNPACK_SWAP_BYTES, 0); glPixelStorei(GL_PACK_ROW_LENGTH, 0);"
        "glPixelStorei(GL_PACK_SKIP_ROWS, 0); glPixelTransferf(GL_RED_SCALE, 1);"
        "glPixelTransferi(GL_MAP_COLOR, 0); glDisableClientState(GL_VERTEX_ARRAY);");
}

// A scene that enables client arrays leaves none enabled for the scene after it.
TEST(ScriptClientState, EndsWithItsScene)
{
    ScriptedDemo demo;
    demo.write("data/js/effects/arrays.js",
               "Effect.define({ run: function (name) { glEnableClientState(GL_VERTEX_ARRAY);"
               " glEnableClientState(GL_COLOR_ARRAY); glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS); } });");
    demo.write("data/js/effects/check.js",
               "Effect.define({ run: function (name) { debugPrint('arrays ' + glIsEnabled(GL_VERTEX_ARRAY) + ' ' +"
               " glIsEnabled(GL_COLOR_ARRAY)); } });");
    demo.writeDemo("", "addPlayerEffect('arrays', 'data/js/effects/arrays.js');"
                       "addPlayerEffect('check', 'data/js/effects/check.js');"
                       "addPlayerScene('', 'arrays', 'arrays', '0:00', '0:10');"
                       "addPlayerScene('', 'check', 'check', '0:00', '0:10');");
    demo.start();
    logCaptureStart();
    demo.frameAt(1.0f);
    demo.frameAt(2.0f);
    std::string log = logCaptureStop();
    EXPECT_EQ(countOccurrences(log, "arrays false false"), 2) << log;
    GLint depth = -1;
    glGetIntegerv(GL_CLIENT_ATTRIB_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 0) << "what the scene pushed and left is popped with it";
}

}  // namespace
