/*
 * Tests the 3DS model path from file to pixels. A test builds a model in memory with the
 * modelWriter helpers, saves it in a temporary data folder, loads it by bare name, draws it and
 * compares pixels, log lines or the render data hung on the meshes. Meshes are drawn from a
 * display list or from vertex buffers; a global switch read at load time picks which, so it has to
 * be set before the load. Loading a name again returns the object already in memory, so tests that
 * need separate objects use separate file names.
 */
#include <duktape.h>
#include <png.h>
#include <unistd.h>

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>
#include <lib3ds/camera.h>
#include <lib3ds/file.h>
#include <lib3ds/light.h>
#include <lib3ds/material.h>
#include <lib3ds/mesh.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "scriptEval.h"
#include "graphicsFixture.h"
#include "model3dsWriter.h"
#include "system/graphics/object/3ds/3dsplay.h"
#include "system/graphics/object/object3dDraw.h"
#include "system/graphics/object/vbo.h"
#include "system/io/io.h"
#include "system/javascript/bindings/graphics.h"

namespace fs = std::filesystem;

namespace {

// Writes a solid-colour 4x4 PNG.
void writeSolidPng(const fs::path &path, uint8_t r, uint8_t g, uint8_t b)
{
    // Sixteen pixels of four bytes each. The 16 passed to libpng below is the row stride: 4 pixels
    // times 4 components.
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 16; i++) {
        bytes.insert(bytes.end(), {r, g, b, 255});
    }
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = 4;
    image.height = 4;
    image.format = PNG_FORMAT_RGBA;
    // ASSERT macros need a function returning void, and a failure here leaves only this helper;
    // the calling test carries on.
    ASSERT_NE(png_image_write_to_file(&image, path.generic_string().c_str(), 0, bytes.data(), 16, nullptr), 0);
}

// Corners run counter-clockwise seen from +z, and the texels below match them index by index.
const ModelPoint SQUARE_POINTS[] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
const ModelTexel SQUARE_TEXELS[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

// A 2x2 square in the z = 0 plane, both faces of one material, with a texture when given.
Lib3dsFile *squareModel(const char *texture, int frames = 0)
{
    // The caller owns the result and may add nodes, cameras or meshes to it before writeModel
    // saves and frees it.
    Lib3dsFile *file = modelWriterNew(frames);
    modelWriterAddMaterial(file, "paint", 0.2f, 0.6f, 0.9f, texture);
    ModelFace faces[] = {{0, 1, 2, "paint"}, {0, 2, 3, "paint"}};
    modelWriterAddMesh(file, "square", SQUARE_POINTS, 4, texture ? SQUARE_TEXELS : nullptr, faces, 2);
    return file;
}

// Fixture with a private folder on disk. The start path names a program in that folder, and bare
// model and texture names are then found in the data directory beside it, which is why the logged
// paths equal dataPath(name).
class Model3dsTest : public GraphicsTest {
protected:
    void SetUp() override
    {
        GraphicsTest::SetUp();
        setWindowScreenAreaAspectRatio(1, 1);
        viewReset();
        // The process id keeps test programs that run at the same time out of each other's files.
        root = fs::temp_directory_path() / ("demoengine-3ds-" + std::to_string(getpid()));
        fs::create_directories(root / "data");
        setStartPath((root / "demoengine").generic_string().c_str());
        model3dsForceVertexBuffers(0);
    }

    void TearDown() override
    {
        // The switch is global, so it is put back here as well in case a test ended early at an
        // ASSERT while it was on.
        model3dsForceVertexBuffers(0);
        GraphicsTest::TearDown();
        fs::remove_all(root);
    }

    // Saves a model under data/ and frees it.
    void writeModel(const std::string &name, Lib3dsFile *file) const
    {
        EXPECT_EQ(modelWriterSave(file, (root / "data" / name).generic_string().c_str()), 1);
        lib3ds_file_free(file);
    }

    // generic_string gives forward slashes on every platform, the form compared with the logged
    // paths and with the name used to look an object up in memory.
    std::string dataPath(const std::string &name) const { return (root / "data" / name).generic_string(); }

    // Loads a model with the log captured into log.
    Object3d *load(const std::string &name, std::string *log = nullptr)
    {
        // The capture runs even when the caller passes no log; the text is then dropped. A failed
        // load comes back as null, so callers check the result before using it.
        logCaptureStart();
        Object3d *object = loadObject(name.c_str());
        std::string text = logCaptureStop();
        if (log) {
            *log = text;
        }
        return object;
    }

    // Draws an object on an identity modelview (a model sets up its own view on top of what is there)
    // and puts back every GL state the drawing changes.
    static void draw(Object3d *object, const char *camera = "Camera01", float time = 0)
    {
        // The attribute stack does not hold matrices, so both matrix stacks are pushed separately.
        // The projection is saved but not reset, while the modelview starts from identity.
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        drawObject(object, camera, 0, time);
        // The matrix mode is selected before each pop because the draw may have left another one
        // current, and the pop would then hit the wrong stack. The attributes go last, which also
        // restores the caller's matrix mode.
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glPopAttrib();
    }

    // Reads back the whole window.
    static std::vector<uint32_t> screen()
    {
        // Pixels are stored row by row, so two captures can be compared index by index.
        std::vector<uint32_t> pixels;
        for (int y = 0; y < TEST_SIZE; y++) {
            for (int x = 0; x < TEST_SIZE; x++) {
                pixels.push_back(glTestPixel(x, y));
            }
        }
        return pixels;
    }

    fs::path root;
};

TEST_F(Model3dsTest, FileWithoutNodesCamerasOrLightsGetsThemGenerated)
{
    writeModel("plain.3ds", squareModel(nullptr));
    std::string log;
    Object3d *object = load("plain.3ds", &log);
    ASSERT_NE(object, nullptr) << log;
    std::string path = dataPath("plain.3ds");
    for (const std::string &line : {"Loading object '" + path + "'", "No nodes in '" + path + "'",
                                    std::string("Creating dummy node 'square'"), "No cameras in '" + path + "'",
                                    "No lights in '" + path + "'",
                                    path + " bounding box - min x:-1.00, y:-1.00, z:0.00 max x:1.00, y:1.00, z:0.00"}) {
        // Counting exactly one catches a message that is missing as well as one that is repeated.
        EXPECT_EQ(countOccurrences(log, line), 1) << line << "\n" << log;
    }
    EXPECT_EQ(object->type, OBJECT_TYPE_MODEL);
    EXPECT_EQ(object->useCamera, 0);
    EXPECT_EQ(object->useLighting, 0);
    EXPECT_STREQ(object->cameraName, "Camera01");
    Lib3dsFile *file = object->data.file;
    std::vector<std::string> cameras;
    for (Lib3dsCamera *camera = file->cameras; camera; camera = camera->next) {
        cameras.push_back(camera->name);
    }
    // Camera01 heads the list, so file->cameras in the next checks is the camera that the object
    // names as its default.
    EXPECT_EQ(cameras, (std::vector<std::string>{"Camera01", "Camera_ISO", "Camera_X", "Camera_Y", "Camera_Z"}));
    // On the +z side, 1.5 times the larger of the x and y extents beyond the box.
    EXPECT_FLOAT_EQ(file->cameras->position[2], 3.0f);
    // Half the eye's distance of 3, so the square at z = 0 lies beyond the near plane.
    EXPECT_FLOAT_EQ(file->cameras->near_range, 1.5f);
    std::vector<std::string> lights;
    for (Lib3dsLight *light = file->lights; light; light = light->next) {
        // Red is rounded to tenths to avoid comparing floats: 0.6 becomes 0.6 * 10 + 0.5 = 6.5,
        // cut to 6.
        lights.push_back(light->name + std::string(":") + std::to_string((int)(light->color[0] * 10 + 0.5f)));
    }
    EXPECT_EQ(lights, (std::vector<std::string>{"light0:6", "light1:3", "light2:3"}));
    EXPECT_NE(file->nodes, nullptr);
    // A second load finds the same object.
    EXPECT_EQ(load("plain.3ds"), object);
}

TEST_F(Model3dsTest, DrawsThroughItsOwnCameraOrTheEngineCamera)
{
    writeModel("plain.3ds", squareModel(nullptr));
    Object3d *object = load("plain.3ds");
    ASSERT_NE(object, nullptr);
    // The material colour in bytes: 0.2 * 255 = 51, 0.6 * 255 = 153, 0.9 * 255 = 229.5, rounded to
    // 230. The model has no lights of its own and loads with lighting off, so the colour arrives
    // unshaded.
    const uint32_t paint = rgba(51, 153, 230);
    struct Case {
        const char *label;
        int useCamera;
        float engineEye;
        std::vector<PixelCheck> pixels;
    } cases[] = {
        // Camera01 sees the 2x2 square from 3 units: it fills about 80% of the view.
        {"model camera", 1, 0, {{32, 32, paint}, {12, 12, paint}, {52, 52, paint}, {2, 2, BLACK}}},
        // The engine camera 30 units away sees it small.
        {"engine camera", 0, 30, {{32, 32, paint}, {12, 12, BLACK}, {52, 52, BLACK}}},
    };
    for (const Case &c : cases) {
        clear(0, 0, 0);
        useObjectCamera(object, c.useCamera);
        // In the model camera case the engine's eye and target are both the origin, which gives no
        // usable view, so the expected pixels depend on the model's own camera being used.
        setCameraPosition(0, 0, c.engineEye);
        setCameraLookAt(0, 0, 0);
        draw(object);
        expectPixels(c.label, c.pixels);
    }
}

TEST_F(Model3dsTest, TexturedMaterialDrawsItsTextureAndReplacementTakesEffectBeforeCompiling)
{
    writeSolidPng(root / "data" / "red.png", 255, 0, 0);
    writeSolidPng(root / "data" / "green.png", 0, 255, 0);
    writeModel("red.3ds", squareModel("red.png"));
    // Same content under a second name, which makes it a separate object: the replacement must
    // show in this one and leave red.3ds alone.
    writeModel("swapped.3ds", squareModel("red.png"));
    std::string log;
    Object3d *red = load("red.3ds", &log);
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(countOccurrences(log, "material 'paint' - loading texture1 texture name:'red.png'"), 1) << log;
    Object3d *swapped = load("swapped.3ds");
    ASSERT_NE(swapped, nullptr);

    // The order matters. Both refused replacements come first and must leave red.png in place,
    // since the last case looks for that name. After it the material carries green.png, the old
    // name used by the later replacement.
    struct Case {
        const char *label, *oldName, *newName;
        int count;
        const char *line;
    } cases[] = {
        {"new texture missing", "red.png", "missing.png", 0, "replaceTexture 'missing.png' not found!"},
        {"old texture unused", "blue.png", "green.png", 0,
         "Material with texture 'blue.png' not found! Replaced by 'green.png' ignored."},
        {"replaced", "red.png", "green.png", 1, "material 'paint' texture1 'red.png' replaced by '"},
    };
    for (const Case &c : cases) {
        logCaptureStart();
        EXPECT_EQ(replaceObjectTexture(swapped, c.oldName, c.newName), c.count) << c.label;
        log = logCaptureStop();
        EXPECT_EQ(countOccurrences(log, c.line), 1) << c.label << "\n" << log;
    }
    draw(red);
    // The second point lies off the diagonal that the square's two triangles share.
    expectPixels("red texture", {{32, 32, RED}, {20, 44, RED}});
    clear(0, 0, 0);
    draw(swapped);
    expectPixels("replaced texture", {{32, 32, GREEN}, {20, 44, GREEN}});
    // After the first draw compiled it, a replacement takes effect at the next draw too.
    EXPECT_EQ(replaceObjectTexture(swapped, "green.png", "red.png"), 1);
    // These models use display lists, so red appears only if the recorded list does not hold on to
    // green.png.
    clear(0, 0, 0);
    draw(swapped);
    expectPixels("replaced after compiling", {{32, 32, RED}, {20, 44, RED}});
}

// A lit model of several runs: textured, plain, without material and with a missing one.
Lib3dsFile *mixedModel()
{
    Lib3dsFile *file = modelWriterNew(0);
    modelWriterAddMaterial(file, "tiles", 1, 1, 1, "quarters.png");
    modelWriterAddMaterial(file, "paint", 0.9f, 0.3f, 0.1f, nullptr);
    // The middle points are raised by 0.3, which folds the roof into two slopes with different
    // normals, so lighting shades them differently.
    ModelPoint points[] = {{-1, -1, 0}, {0, -1, 0.3f}, {1, -1, 0}, {-1, 1, 0}, {0, 1, 0.3f}, {1, 1, 0}};
    ModelTexel texels[] = {{0, 0}, {0.5f, 0}, {1, 0}, {0, 1}, {0.5f, 1}, {1, 1}};
    // Five faces form four runs: the two neighbouring 'tiles' faces share one, while 'paint', the
    // empty name and 'nowhere', which matches no material, take one each. The last face has the
    // corners of the second in reverse winding.
    ModelFace faces[] = {
        {0, 1, 4, "tiles"}, {0, 4, 3, "tiles"}, {1, 2, 5, "paint"}, {1, 5, 4, ""}, {3, 4, 0, "nowhere"},
    };
    modelWriterAddMesh(file, "roof", points, 6, texels, faces, 5);
    modelWriterAddCamera(file, "Camera01", {0.5f, -3, 3}, {0, 0, 0}, 50);
    modelWriterAddLight(file, "sun", {2, -3, 4}, 0.9f);
    return file;
}

TEST_F(Model3dsTest, DisplayListAndVertexBufferPathsGiveTheSamePixels)
{
    // The left half is yellow; in the right half blue falls by 20 a row, from 255 to 115 at y = 7.
    // A shifted or flipped texture coordinate therefore changes pixels.
    makeTexture((root / "data" / "quarters.png").generic_string().c_str(), 8, 8,
                [](int x, int y) { return x < 4 ? imageWord(255, 255, 0) : imageWord(0, 200, 255 - y * 20); });
    // Two names for one model, because a second load of the same name would return the first
    // object and leave nothing to compare.
    writeModel("listed.3ds", mixedModel());
    writeModel("buffered.3ds", mixedModel());
    Object3d *listed = load("listed.3ds");
    // The switch only has to be on during the load. It goes off again before either draw, and each
    // object keeps the path it was loaded with.
    model3dsForceVertexBuffers(1);
    Object3d *buffered = load("buffered.3ds");
    model3dsForceVertexBuffers(0);
    ASSERT_NE(listed, nullptr);
    ASSERT_NE(buffered, nullptr);
    draw(listed);
    std::vector<uint32_t> fromList = screen();
    clear(0, 0, 0);
    // Client arrays that a script left enabled without data are not drawn from.
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_EDGE_FLAG_ARRAY);
    // The texture coordinate array is enabled per client texture unit, so unit 1 is selected for
    // it and unit 0 made current again.
    glClientActiveTexture(GL_TEXTURE1);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glClientActiveTexture(GL_TEXTURE0);
    draw(buffered);
    std::vector<uint32_t> fromBuffers = screen();
    // Client array state is outside glPushAttrib, so draw() does not restore it and this sees what
    // the vertex buffer path itself left behind.
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
    // The loader hangs a mesh's render data on its user pointer. The model has a single mesh, so
    // the head of the list is enough.
    MeshRenderData *listData = (MeshRenderData *)listed->data.file->meshes->user.p;
    MeshRenderData *bufferData = (MeshRenderData *)buffered->data.file->meshes->user.p;
    ASSERT_NE(listData, nullptr);
    ASSERT_NE(bufferData, nullptr);
    EXPECT_NE(listData->displayList, 0);
    EXPECT_EQ(bufferData->displayList, 0);
    ASSERT_NE(bufferData->vbo, nullptr);
    // Counts face corners, not points: 5 faces * 3 = 15, although the mesh has only 6 points.
    EXPECT_EQ(bufferData->vbo->count, 15u);
    EXPECT_EQ(bufferData->runs.size(), 4u);
    int differing = 0, lit = 0;
    for (size_t i = 0; i < fromList.size(); i++) {
        // A tolerance of 3 allows for rounding between the two paths. The lit count guards against
        // two black screens passing as equal.
        differing += !pixelNear(fromList[i], fromBuffers[i], 3);
        lit += !pixelNear(fromList[i], BLACK, 8);
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(lit, 300);
}

TEST_F(Model3dsTest, EverythingADrawNeedsIsMadeAtLoadNotAtTheFirstDraw)
{
    // Both paths, and a lighting change after the load: the work shows in the log where it is done.
    makeTexture((root / "data" / "quarters.png").generic_string().c_str(), 8, 8, [](int, int) { return imageWord(255, 255, 0); });
    struct Case {
        const char *label;
        int vertexBuffers;
        bool relight;
    } cases[] = {{"display lists", 0, false}, {"vertex buffers", 1, false}, {"lighting changed", 0, true}};
    for (const Case &c : cases) {
        // Gives ready0.3ds, ready1.3ds and ready0l.3ds. The names must differ, or the third load
        // would return the first object and log no generation.
        std::string name = std::string("ready") + std::to_string(c.vertexBuffers) + (c.relight ? "l" : "") + ".3ds";
        writeModel(name, mixedModel());
        model3dsForceVertexBuffers(c.vertexBuffers);
        std::string log;
        Object3d *object = load(name, &log);
        model3dsForceVertexBuffers(0);
        ASSERT_NE(object, nullptr) << c.label;
        // One mesh, so one line; vertex data made at load is what keeps the draws below silent.
        EXPECT_EQ(countOccurrences(log, "Generating vertex data"), 1) << c.label << "\n" << log;
        MeshRenderData *data = (MeshRenderData *)object->data.file->meshes->user.p;
        ASSERT_NE(data, nullptr) << c.label;
        EXPECT_EQ(data->displayList != 0, c.vertexBuffers == 0) << c.label;
        // Starts at -1 so that a query that writes nothing is not mistaken for 'no buffer bound'.
        GLint arrayBuffer = -1;
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING_ARB, &arrayBuffer);
        // With a buffer bound, GL reads the pointers given to glVertexPointer and its kin as
        // offsets into that buffer, so a script's own arrays would be misread.
        EXPECT_EQ(arrayBuffer, 0) << c.label << ": a load leaves no buffer bound for the script's arrays";
        if (c.relight) {
            logCaptureStart();
            // Changing the lighting makes the vertex data stale. The rebuild has to happen inside
            // this call, as the draws that follow may not do it.
            useObjectLighting(object, 0);
            EXPECT_EQ(countOccurrences(logCaptureStop(), "Generating vertex data"), 1) << c.label;
        }
        // The first draw would expose work put off from the load, the second work repeated every
        // frame.
        for (int frame = 0; frame < 2; frame++) {
            logCaptureStart();
            draw(object);
            log = logCaptureStop();
            EXPECT_EQ(countOccurrences(log, "Generating vertex data"), 0) << c.label << " draw " << frame << "\n" << log;
        }
    }
}

TEST_F(Model3dsTest, AnimatedNodeFollowsTheTimeWrappedIntoItsFrames)
{
    Lib3dsFile *file = squareModel(nullptr, 10);
    // 0xFFFF as the parent marks a root node. The node moves the square from x = -1 to x = 1 over
    // the animation, so its place on screen tells the frame.
    modelWriterAddNode(file, "square", 0, 0xFFFF, {-1, 0, 0}, {1, 0, 0}, 10, 0);
    modelWriterAddCamera(file, "Camera01", {0, 0, 6}, {0, 0, 0}, 45);
    writeModel("moving.3ds", file);
    Object3d *object = load("moving.3ds");
    ASSERT_NE(object, nullptr);
    std::vector<uint32_t> screens[4];
    // 9.5 falls between frames just below the wrap, and 15 lies past the end: 15 - 10 = 5.
    const float times[4] = {0, 5, 9.5f, 15};
    for (int i = 0; i < 4; i++) {
        clear(0, 0, 0);
        draw(object, "Camera01", times[i]);
        screens[i] = screen();
        int lit = 0;
        for (uint32_t pixel : screens[i]) {
            lit += !pixelNear(pixel, BLACK, 8);
        }
        // An empty screen would also differ from the others, so each one must first show the
        // model.
        EXPECT_GT(lit, 100) << "time " << times[i];
    }
    // Frame 15 of a 10-frame animation is frame 5; frames 0, 5 and 9.5 are three places.
    EXPECT_EQ(screens[3], screens[1]);
    EXPECT_NE(screens[0], screens[1]);
    EXPECT_NE(screens[1], screens[2]);
    EXPECT_NE(screens[0], screens[2]);
}

TEST_F(Model3dsTest, ReleasedModelsDeleteTheirDisplayListsAndBuffers)
{
    writeModel("listed.3ds", squareModel(nullptr));
    writeModel("buffered.3ds", squareModel(nullptr));
    Object3d *listed = load("listed.3ds");
    model3dsForceVertexBuffers(1);
    Object3d *buffered = load("buffered.3ds");
    model3dsForceVertexBuffers(0);
    ASSERT_NE(listed, nullptr);
    ASSERT_NE(buffered, nullptr);
    draw(listed);
    draw(buffered);
    // The list id and the Vbo are copied out now because the structures holding them go away with
    // the objects.
    GLuint list = (GLuint)((MeshRenderData *)listed->data.file->meshes->user.p)->displayList;
    Vbo vbo = *((MeshRenderData *)buffered->data.file->meshes->user.p)->vbo;
    // Buffer objects are reached through an extension here, so the entry point is looked up at run
    // time, with the context current.
    auto isBuffer = (PFNGLISBUFFERARBPROC)openGlGetProcAddress("glIsBufferARB");
    ASSERT_NE(isBuffer, nullptr);
    // Without proof that the names are live now, finding them gone after the release would mean
    // nothing.
    EXPECT_TRUE(glIsList(list));
    EXPECT_TRUE(isBuffer(vbo.vertexBuffer));
    EXPECT_TRUE(isBuffer(vbo.indexBuffer));
    logCaptureStart();
    // Releases every object of this kind while the GL context still exists, which deleting lists
    // and buffers requires.
    memoryDeinitType(KIND_OBJECT);
    logCaptureStop();
    EXPECT_FALSE(glIsList(list));
    for (GLuint buffer : {vbo.vertexBuffer, vbo.indexBuffer}) {
        EXPECT_FALSE(isBuffer(buffer));
    }
}

TEST_F(Model3dsTest, DamagedFilesAreRefusedWithoutLeavingAnObject)
{
    writeModel("whole.3ds", squareModel(nullptr));
    std::ifstream stream(dataPath("whole.3ds"), std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    std::string whole((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    // Each case fails at a different check. Half a file still has an outer chunk whose stated
    // length runs past the end; an empty one lacks even the chunk header of a two-byte id and a
    // four-byte length; plain text has the wrong id.
    struct Case {
        const char *name;
        std::string contents;
        const char *reason;
    } cases[] = {
        {"truncated.3ds", whole.substr(0, whole.size() / 2), "leaves the file"},
        {"empty.3ds", "", "too short for a chunk"},
        {"text.3ds", "not a model at all", "not a 3DS file"},
        {"missing.3ds", "", "cannot be opened"},
    };
    for (const Case &c : cases) {
        if (std::string(c.name) != "missing.3ds") {
            // The temporary stream closes at the end of the statement, so the contents are on disk
            // before the load. The missing case skips this and stays without a file.
            std::ofstream(dataPath(c.name), std::ios::binary) << c.contents;
        }
        std::string log;
        EXPECT_EQ(load(c.name, &log), nullptr) << c.name;
        std::string line = "ERROR: Loading of 3DS file '" + dataPath(c.name) + "' failed.";
        EXPECT_EQ(countOccurrences(log, line), 1) << c.name << "\n" << log;
        EXPECT_NE(log.find(c.reason), std::string::npos) << c.name << "\n" << log;
        // A half-built object left in memory would be handed out by the next load of the same name
        // as if it had succeeded.
        EXPECT_EQ(getObjectFromMemory(dataPath(c.name).c_str()), nullptr) << c.name;
    }
}

TEST_F(Model3dsTest, UnknownCameraDrawsNothingAndSaysSoOnce)
{
    writeModel("plain.3ds", squareModel(nullptr));
    Object3d *object = load("plain.3ds");
    ASSERT_NE(object, nullptr);
    // The camera name counts only when the object uses its own cameras; with the engine camera the
    // square would be drawn.
    useObjectCamera(object, 1);
    logCaptureStart();
    draw(object, "Nowhere");
    // The second draw fails in the same way, but must not log again, or a running demo would
    // repeat the line every frame.
    draw(object, "Nowhere");
    std::string log = logCaptureStop();
    EXPECT_EQ(countOccurrences(log, "no camera 'Nowhere' in the model"), 1) << log;
    expectPixels("nothing drawn", {{32, 32, BLACK}});
}

TEST_F(Model3dsTest, DummyNodesDrawOnlyTheirChildren)
{
    Lib3dsFile *file = squareModel(nullptr);
    // A mesh as large as the view under the dummy's name would cover every corner if it were drawn.
    ModelPoint big[] = {{-9, -9, -0.5f}, {9, -9, -0.5f}, {9, 9, -0.5f}, {-9, 9, -0.5f}};
    // 'paint' comes from squareModel, so these faces have a material and would be visible if
    // drawn.
    ModelFace faces[] = {{0, 1, 2, "paint"}, {0, 2, 3, "paint"}};
    modelWriterAddMesh(file, "$$$DUMMY", big, 4, nullptr, faces, 2);
    // The dummy is node 0 at the root and the square is node 1 with parent 0, so the square is
    // reached only by walking through the dummy.
    modelWriterAddNode(file, "$$$DUMMY", 0, 0xFFFF, {0, 0, 0}, {0, 0, 0}, 1, 0);
    modelWriterAddNode(file, "square", 1, 0, {0, 0, 0}, {0, 0, 0}, 1, 0);
    modelWriterAddCamera(file, "Camera01", {0, 0, 6}, {0, 0, 0}, 45);
    writeModel("dummy.3ds", file);
    Object3d *object = load("dummy.3ds");
    ASSERT_NE(object, nullptr);
    draw(object);
    // The corners stay black because the 18-unit mesh is skipped, while the lit centre shows that
    // the dummy's child is still visited.
    expectPixels("child only", {{32, 32, LIT}, {2, 2, BLACK}, {61, 61, BLACK}});
}

TEST_F(Model3dsTest, UnsupportedMaterialFeaturesAreReportedOnce)
{
    Object3d object = {};
    // The name is a string literal and the object lives on the stack, so neither may go through
    // the engine's freeing functions.
    object.name = (char *)"features";
    Lib3dsMaterial *material = lib3ds_material_new();
    strcpy(material->name, "odd");
    // Lambdas without captures convert to plain function pointers, which lets each case carry its
    // own setter beside the line it should cause.
    struct Case {
        void (*set)(Lib3dsMaterial *m);
        const char *line;
    } cases[] = {
        {[](Lib3dsMaterial *m) { m->use_blur = 1, m->blur = 0.5f; },
         "material 'odd' - Blur is not supported! value:'0.50'"},
        {[](Lib3dsMaterial *m) { m->soften = 1; }, "material 'odd' - Soften is not supported!"},
        {[](Lib3dsMaterial *m) { m->self_illum = 1, strcpy(m->self_illum_map.name, "glow.png"); },
         "material 'odd': self_illum texture not supported! name:'glow.png', mask:''"},
        {[](Lib3dsMaterial *m) { strcpy(m->bump_map.name, "bumps.png"); },
         "material 'odd': bump texture not supported! name:'bumps.png', mask:''"},
        {[](Lib3dsMaterial *m) { strcpy(m->texture1_map.name, "t.png"), strcpy(m->texture1_mask.name, "m.png"); },
         "material 'odd': texture1 texture mask not supported! name:'t.png', mask:'m.png'"},
    };
    // Every feature is set on the same material before the single load, so one pass has to report
    // all of them and reporting one must not end it.
    for (const Case &c : cases) {
        c.set(material);
    }
    logCaptureStart();
    loadMaterialTextures(&object, material);
    std::string log = logCaptureStop();
    for (const Case &c : cases) {
        EXPECT_EQ(countOccurrences(log, std::string("Object 'features': ") + c.line), 1) << c.line << "\n" << log;
    }
    // The texture that cannot be loaded leaves its slot empty for the next attempt.
    EXPECT_EQ(material->texture1_map.user.p, nullptr);
    // Only texture1 counts as in use, even though t.png does not exist; the bump and self_illum
    // maps are reported and not counted.
    EXPECT_EQ(object.texturesInUse, 1);
    lib3ds_material_free(material);
}

// Evaluates code in a heap with the graphics functions; returns its result or "error: ...".
std::string runScript(duk_context *ctx, const std::string &code)
{
    return scriptEval(ctx, code);
}

TEST_F(Model3dsTest, ScriptFunctionsLoadDrawAndReplace)
{
    writeSolidPng(root / "data" / "red.png", 255, 0, 0);
    writeSolidPng(root / "data" / "green.png", 0, 255, 0);
    writeModel("red.3ds", squareModel("red.png"));
    // Two M bytes are the id of a 3DS main chunk, so the file starts like a model, but the bytes
    // after them state a length far beyond the nine in the file.
    std::ofstream(dataPath("broken.3ds"), std::ios::binary) << "MM broken";
    duk_context *ctx = duk_create_heap_default();
    // The bindings are registered on the object on top of the stack, so the global object is
    // pushed for them and popped afterwards to leave the stack balanced.
    duk_push_global_object(ctx);
    bindingsGraphicsRegister(ctx);
    duk_pop(ctx);
    logCaptureStart();
    // The cases share one heap and run in order: the first defines m, which later ones use, and
    // the fourth gives it the green texture seen in the final pixel check. Wrong arguments return
    // 0 instead of throwing: a number as the name, an object without a pointer, and a cube, which
    // is not a loaded model.
    struct Case {
        const char *code, *result;
    } cases[] = {
        {"var m = loadObject('red.3ds'); [typeof m.ptr, m.filename].join()", "pointer,red.3ds"},
        {"loadObject('red.3ds').ptr === m.ptr", "true"},
        {"loadObject('broken.3ds')", "null"},
        {"replaceObjectTexture(m.ptr, 'red.png', 'green.png')", "1"},
        {"replaceObjectTexture(m.ptr, 'red.png', 42)", "0"},
        {"replaceObjectTexture({}, 'red.png', 'green.png')", "0"},
        {"replaceObjectTexture(setObjectCubeData('box').ptr, 'red.png', 'green.png')", "0"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(runScript(ctx, c.code), c.result) << c.code;
    }
    std::string log = logCaptureStop();
    EXPECT_EQ(countOccurrences(log, "replaceObjectTexture: argument 3 '42' is not a string"), 1) << log;
    EXPECT_EQ(countOccurrences(log, "Loading of 3DS file '" + dataPath("broken.3ds") + "' failed."), 1) << log;
    // The script calls drawObject directly, without the draw() helper, so the state is saved and
    // the modelview reset by hand here.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    EXPECT_EQ(runScript(ctx, "drawObject(m.ptr, 'Camera01', 0, 0)"), "undefined");
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
    viewReset();
    // Green proves that the replacement made from script reached the object that the script then
    // drew.
    expectPixels("drawn from the script", {{32, 32, GREEN}});
    duk_destroy_heap(ctx);
}

}  // namespace
