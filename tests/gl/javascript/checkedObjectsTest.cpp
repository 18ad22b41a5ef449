#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "scriptEval.h"
#include "glContext.h"
#include "logCapture.h"
#include "system/datatypes/handle.h"
#include "system/debug/debug.h"
#include "scriptedDemo.h"
#include "system/graphics/object/object3dDraw.h"
#include "system/graphics/texture.h"
#include "system/io/io.h"
#include "system/javascript/bindings/scriptKinds.h"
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

// A spline file of one record of two points.
std::string splineFile()
{
    std::string bytes(8, '\0');
    int32_t header[2] = {2, 0};
    memcpy(&bytes[0], header, sizeof(header));
    float points[4] = {0, 0, 1, 1};
    bytes.append((const char *)points, sizeof(points));
    return bytes;
}

// The script variable of the real live object of a kind, or null for kinds scripts cannot make.
const char *realObject(unsigned kind)
{
    static std::string names[KIND_COUNT];
    for (const ScriptKindRow &row : SCRIPT_KIND_ROWS) {
        if (row.kind == kind && row.make) {
            names[kind] = "o" + std::to_string(kind);
            return names[kind].c_str();
        }
    }
    return nullptr;
}

// Makes (again) one real live object of each kind a script can make, with the call its row gives.
std::string liveObjects()
{
    std::string code;
    for (const ScriptKindRow &row : SCRIPT_KIND_ROWS) {
        if (row.make) {
            code += std::string("var ") + realObject(row.kind) + " = " + row.make + ";";
        }
    }
    return code;
}

// A demo with one real live object of each kind scripts can make (o<kind>), released ones of the
// first four (gt, gf, gs, gtr), and for every handle kind k a handle that stands for a live object
// (live<k>) and one of a released object (gone<k>): they look up like the real ones, and a call
// whose argument is refused never reaches them.
class CheckedObjects : public testing::Test {
protected:
    ScriptedDemo demo;
    int stand[KIND_COUNT] = {};
    std::vector<Handle> handles;
    void SetUp() override
    {
        demo.write("data/spline.dat", splineFile());
        std::filesystem::copy_file(IMAGE, demo.path("data/image.png"));
        demo.writeDemo("", "");
        ASSERT_EQ(setStartPath(demo.path("demoengine").c_str()), 0);
        ASSERT_EQ(syncEditorInit(), 1);
        demo.start();
        run("var gtr = syncEditorGetTrack('gone');");
        ASSERT_EQ(syncEditorInit(), 1);  // a new device: the first one's tracks are gone
        run("var gt = imageLoadImage('" + OTHER_IMAGE +
            "');"
            "var gf = fboInit('gone'); fboDeinit(gf.ptr); var gs = loadObjectBasicShape('gone', 'CUBE');" +
            liveObjects());
        textureDeinit(getTextureFromMemory(OTHER_IMAGE.c_str()));
        objectDeinit(getObjectFromMemory("gone"));
        duk_context *ctx = jsGetContext();
        for (unsigned kind = KIND_GENERAL + 1; kind < KIND_COUNT; kind++) {
            Handle live = handleCreate(kind, &stand[kind]), gone = handleCreate(kind, &stand[kind]);
            handleRelease(gone);
            handles.push_back(live);
            duk_push_pointer(ctx, (void *)live);
            duk_put_global_string(ctx, ("live" + std::to_string(kind)).c_str());
            duk_push_pointer(ctx, (void *)gone);
            duk_put_global_string(ctx, ("gone" + std::to_string(kind)).c_str());
        }
    }
    void TearDown() override
    {
        for (Handle handle : handles) {
            handleRelease(handle);
        }
        syncEditorDeinit();
    }
};

// One engine-object argument of a registered function: the call with X where the object goes.
struct ObjectCall {
    std::string name;
    std::string code;  // with X at the object, every other argument an accepted value
    int argument;      // 1-based position of X
    unsigned kind;     // its handle kind
    bool optional;     // null and undefined are accepted (they clear a setting)
    std::string real;  // the call with real live objects everywhere, or "" when a kind has none
};

// An accepted script value of a kind: a live object (stand-in or real), its example, or its minimum.
std::string acceptedValue(const JsKind &kind, bool real)
{
    if (kind.objectKind != KIND_GENERAL) {
        const char *object = realObject(kind.objectKind);
        return real ? (object ? std::string(object) + ".ptr" : "") : "live" + std::to_string(kind.objectKind);
    }
    return kind.example ? kind.example : std::to_string(kind.minimum);
}

// Every engine-object argument of every function registered, read from the binding tables.
std::vector<ObjectCall> objectCalls()
{
    std::vector<ObjectCall> calls;
    duk_context *ctx = jsGetContext();
    duk_push_global_object(ctx);
    duk_enum(ctx, -1, DUK_ENUM_OWN_PROPERTIES_ONLY | DUK_ENUM_INCLUDE_NONENUMERABLE);
    while (duk_next(ctx, -1, 1)) {
        const JsFunction *function = jsFunctionAt(ctx, -1);
        std::string name = duk_safe_to_string(ctx, -2);
        duk_pop_2(ctx);
        if (!function || name != function->name || !function->kinds) {
            continue;
        }
        int position = 1;
        for (unsigned k = 0; k < function->kindCount; k++) {
            const JsKind &object = *function->kinds[k];
            if (object.objectKind != KIND_GENERAL) {
                ObjectCall call{name, name + "(", position, object.objectKind, object.optional, name + "("};
                int at = 1;
                for (unsigned a = 0; a < function->kindCount; a++) {
                    const JsKind &kind = *function->kinds[a];
                    for (unsigned w = 0; w < (kind.width ? kind.width : 1); w++, at++) {
                        std::string separator = at > 1 ? ", " : "";
                        std::string real = acceptedValue(kind, true);
                        call.code += separator + (a == k ? "X" : acceptedValue(kind, false));
                        call.real = real.empty() || call.real.empty() ? "" : call.real + separator + real;
                    }
                }
                call.code += ")";
                call.real += call.real.empty() ? "" : ")";
                calls.push_back(call);
            }
            position += (int)object.width;
        }
    }
    duk_pop_2(ctx);
    return calls;
}

// Every wrong value for an object of kind: a released object of the kind, live objects of every
// other kind, the script object instead of its pointer, and values that are no pointer at all.
std::vector<std::string> wrongValues(unsigned kind, bool optional)
{
    std::vector<std::string> values = {"gone" + std::to_string(kind), "{ptr: live" + std::to_string(kind) + "}",
                                       "42", "'text'", "{}"};
    for (unsigned other = KIND_GENERAL + 1; other < KIND_COUNT; other++) {
        if (other != kind) {
            values.push_back("live" + std::to_string(other));
        }
    }
    static const char *const RELEASED[KIND_COUNT] = {nullptr, "gt", "gf", "gs", "gtr"};
    if (RELEASED[kind]) {
        values.push_back(std::string(RELEASED[kind]) + ".ptr");  // a real released one
    }
    if (!optional) {
        values.insert(values.end(), {"null", "undefined"});
    }
    return values;
}

TEST_F(CheckedObjects, EveryObjectArgumentOfEveryTableIsChecked)
{
    std::vector<ObjectCall> calls = objectCalls();
    std::set<unsigned> kinds;
    for (const ObjectCall &c : calls) {
        kinds.insert(c.kind);
    }
    // Every kind that scripts hold is taken by some function, and only those; the list has every kind.
    std::set<unsigned> listed;
    for (const ScriptKindRow &row : SCRIPT_KIND_ROWS) {
        listed.insert(row.kind);
        EXPECT_EQ(kinds.count(row.kind), row.text[0] ? 1u : 0u) << row.name;
    }
    for (unsigned kind = KIND_GENERAL + 1; kind < KIND_COUNT; kind++) {
        EXPECT_TRUE(listed.count(kind)) << kindName(kind) << " has no row in the script kinds";
    }
    EXPECT_GT(calls.size(), 60u);
}

TEST_F(CheckedObjects, EveryWrongObjectIsRefusedWithOneLine)
{
    for (const ObjectCall &c : objectCalls()) {
        for (const std::string &value : wrongValues(c.kind, c.optional)) {
            std::string code = c.code;
            code.replace(code.find('X'), 1, value);
            debugFlushRepeats();  // each case's refusal is a first one, not a repeat of the case before
            logCaptureStart();
            std::string result = run(code);
            std::string log = logCaptureStop();
            EXPECT_EQ(result.find("error"), std::string::npos) << code << ": " << result;
            EXPECT_EQ(countOccurrences(log, "ERROR: "), 1) << code << "\n" << log;
            EXPECT_NE(log.find(c.name + ": argument " + std::to_string(c.argument) + " '"), std::string::npos)
                << code << "\n" << log;
        }
    }
}

TEST_F(CheckedObjects, RealObjectsOfTheRightKindAreTaken)
{
    int called = 0;
    for (const ObjectCall &c : objectCalls()) {
        if (c.real.empty()) {
            continue;
        }
        run(liveObjects());  // a call before may have released its object (fboDeinit)
        logCaptureStart();
        run(c.real);
        std::string log = logCaptureStop();
        EXPECT_EQ(countOccurrences(log, ": argument "), 0) << c.real << "\n" << log;
        called++;
    }
    EXPECT_GT(called, 50);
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
    std::string object = std::string(realObject(KIND_OBJECT)) + ".ptr";
    for (const std::string &code : std::vector<std::string>{
             "lightSetOn(-1)", "lightSetOn('x')", "lightSetOn()", "lightSetOff(8)", "lightSetAmbientColor(-1, 1, 1, 1, 1)",
             "lightSetPosition(NaN, 1, 1, 1)", "lightSetPositionObject(-3, " + object + ")", "lightInit(1e10)"}) {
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
