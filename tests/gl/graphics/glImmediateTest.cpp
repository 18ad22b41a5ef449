#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "graphicsFixture.h"
#include "system/graphics/glImmediate.h"

namespace {

// The calls a test scene makes: the driver's own, or the engine's layer.
struct Api {
    const char *name;
    void (*begin)(GLenum mode);
    void (*end)();
    void (*vertex)(float x, float y, float z);
    void (*color)(float r, float g, float b, float a);
    void (*normal)(float x, float y, float z);
    void (*texCoord)(unsigned unit, float s, float t);
    GLuint (*genLists)(GLsizei range);
    void (*newList)(GLuint list, GLenum mode);
    void (*endList)();
    void (*callList)(GLuint list);
    void (*callLists)(GLsizei n, GLenum type, const GLvoid *lists);
    void (*listBase)(GLuint base);
    void (*translate)(float x, float y, float z);
};

// A translation as the layer records it.
struct Translation {
    float x, y, z;
};
void replayTranslation(const void *arguments)
{
    const Translation *t = (const Translation *)arguments;
    glTranslatef(t->x, t->y, t->z);
}

const Api DRIVER = {
    "driver",
    [](GLenum mode) { glBegin(mode); },
    [] { glEnd(); },
    [](float x, float y, float z) { glVertex3f(x, y, z); },
    [](float r, float g, float b, float a) { glColor4f(r, g, b, a); },
    [](float x, float y, float z) { glNormal3f(x, y, z); },
    [](unsigned unit, float s, float t) { glMultiTexCoord2f(GL_TEXTURE0 + unit, s, t); },
    [](GLsizei range) { return glGenLists(range); },
    [](GLuint list, GLenum mode) { glNewList(list, mode); },
    [] { glEndList(); },
    [](GLuint list) { glCallList(list); },
    [](GLsizei n, GLenum type, const GLvoid *lists) { glCallLists(n, type, lists); },
    [](GLuint base) { glListBase(base); },
    [](float x, float y, float z) { glTranslatef(x, y, z); },
};

const Api LAYER = {
    "layer",
    glImmediateBegin,
    glImmediateEnd,
    [](float x, float y, float z) { glImmediateVertex(x, y, z, 1); },
    glImmediateColor,
    glImmediateNormal,
    [](unsigned unit, float s, float t) { glImmediateTexCoord(unit, s, t, 0, 1); },
    glImmediateGenLists,
    glImmediateNewList,
    glImmediateEndList,
    glImmediateCallList,
    glImmediateCallLists,
    glImmediateListBase,
    [](float x, float y, float z) {
        const Translation t = {x, y, z};
        if (glImmediateRecordCall(replayTranslation, &t, sizeof(t))) {
            glTranslatef(x, y, z);
        }
    },
};

// Eight points around the window's middle in a 2D orthographic view of -1 … 1, in the order
// every primitive draws them (a convex outline for fans, polygons and strips alike).
const float OUTLINE[8][2] = {{-0.8f, -0.7f}, {-0.7f, 0.6f}, {-0.2f, -0.8f}, {0.0f, 0.8f},
                             {0.3f, -0.6f},  {0.5f, 0.7f},  {0.8f, -0.5f},  {0.9f, 0.3f}};

// Draws the outline with mode: one colour set before several vertices, changed on some of them,
// a normal set once, texture coordinates on every vertex.
void drawOutline(const Api &api, GLenum mode)
{
    api.color(1, 0.5f, 0.25f, 1);
    api.normal(0, 0, 1);
    // Quads are drawn convex: their corners go round, not zigzag.
    static const int QUAD_ORDER[8] = {0, 2, 3, 1, 4, 6, 7, 5};
    api.begin(mode);
    for (int n = 0; n < 8; n++) {
        int i = mode == GL_QUADS ? QUAD_ORDER[n] : n;
        if (i == 3) {
            api.color(0.1f, 0.9f, 0.3f, 1);
        } else if (i == 6) {
            api.color(0.2f, 0.3f, 1, 1);
        }
        api.texCoord(0, OUTLINE[i][0] * 0.5f + 0.5f, OUTLINE[i][1] * 0.5f + 0.5f);
        api.vertex(OUTLINE[i][0], OUTLINE[i][1], 0);
    }
    api.end();
}

class GlImmediateTest : public GraphicsTest {
protected:
    void SetUp() override
    {
        GraphicsTest::SetUp();
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
    }

    void TearDown() override
    {
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glEnable(GL_DEPTH_TEST);
        glColor4f(1, 1, 1, 1);
        GraphicsTest::TearDown();
    }

    // Clears, runs draw with api and returns the picture.
    template <typename Draw>
    static std::vector<uint8_t> picture(const Api &api, Draw draw)
    {
        clear(0, 0, 0);
        draw(api);
        return glTestReadPixels(TEST_SIZE, TEST_SIZE);
    }

    // Expects the driver's and the layer's pictures of draw to be the same, and the current
    // colour they leave too.
    template <typename Draw>
    static void expectSamePicture(const std::string &label, Draw draw)
    {
        std::vector<uint8_t> driver = picture(DRIVER, draw);
        GLfloat driverColor[4] = {};
        glGetFloatv(GL_CURRENT_COLOR, driverColor);
        std::vector<uint8_t> layer = picture(LAYER, draw);
        GLfloat layerColor[4] = {};
        glGetFloatv(GL_CURRENT_COLOR, layerColor);
        int differing = 0, lit = 0;
        for (size_t i = 0; i < driver.size(); i += 4) {
            int worst = 0;
            for (int c = 0; c < 4; c++) {
                worst = std::max(worst, abs(driver[i + c] - layer[i + c]));
            }
            differing += worst > 1;
            lit += driver[i] + driver[i + 1] + driver[i + 2] > 0;
        }
        EXPECT_EQ(differing, 0) << label;
        EXPECT_GT(lit, 0) << label << ": the scene drew nothing";
        for (int c = 0; c < 4; c++) {
            EXPECT_FLOAT_EQ(layerColor[c], driverColor[c]) << label << " current colour " << c;
        }
    }
};

TEST_F(GlImmediateTest, EveryPrimitiveDrawsAsTheDriverDrawsItWithAttributesCarriedAcrossVertices)
{
    const struct {
        GLenum mode;
        const char *name;
    } MODES[] = {
        {GL_POINTS, "points"},
        {GL_LINES, "lines"},
        {GL_LINE_STRIP, "line strip"},
        {GL_LINE_LOOP, "line loop"},
        {GL_TRIANGLES, "triangles"},
        {GL_TRIANGLE_STRIP, "triangle strip"},
        {GL_TRIANGLE_FAN, "triangle fan"},
        {GL_QUADS, "quads"},
        {GL_QUAD_STRIP, "quad strip"},
        {GL_POLYGON, "polygon"},
    };
    const GLenum SHADING[] = {GL_SMOOTH, GL_FLAT};
    glPointSize(3);
    for (GLenum shading : SHADING) {
        glShadeModel(shading);
        for (const auto &mode : MODES) {
            expectSamePicture(std::string(mode.name) + (shading == GL_FLAT ? ", flat" : ", smooth"),
                              [&](const Api &api) { drawOutline(api, mode.mode); });
        }
    }
    glShadeModel(GL_SMOOTH);
    glPointSize(1);
}

TEST_F(GlImmediateTest, TexturesAndLightingSeeTheCarriedCoordinatesAndNormal)
{
    Texture *texture = makeQuadrantTexture();
    const struct {
        const char *name;
        int textured, lit;
    } CASES[] = {{"textured", 1, 0}, {"lit", 0, 1}, {"textured and lit", 1, 1}};
    for (const auto &c : CASES) {
        if (c.textured) {
            glBindTexture(GL_TEXTURE_2D, texture->id);
            glEnable(GL_TEXTURE_2D);
        }
        if (c.lit) {
            const GLfloat position[4] = {0.3f, 0.2f, 1, 0};
            glLightfv(GL_LIGHT0, GL_POSITION, position);
            glEnable(GL_LIGHT0);
            glEnable(GL_LIGHTING);
            glEnable(GL_COLOR_MATERIAL);
        }
        expectSamePicture(c.name, [](const Api &api) { drawOutline(api, GL_QUAD_STRIP); });
        glDisable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_LIGHTING);
        glDisable(GL_LIGHT0);
        glDisable(GL_COLOR_MATERIAL);
    }
}

TEST_F(GlImmediateTest, DrawsGiveTheClientArraysBackWithTheirPointers)
{
    static const GLfloat positions[6] = {0, 0, 1, 0, 0, 1};
    glVertexPointer(2, GL_FLOAT, 8, positions);
    glEnableClientState(GL_VERTEX_ARRAY);
    drawOutline(LAYER, GL_TRIANGLES);
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    GLvoid *pointer = nullptr;
    glGetPointerv(GL_VERTEX_ARRAY_POINTER, &pointer);
    EXPECT_EQ(pointer, (const GLvoid *)positions);
    GLint size = 0, stride = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_SIZE, &size);
    glGetIntegerv(GL_VERTEX_ARRAY_STRIDE, &stride);
    EXPECT_EQ(size, 2);
    EXPECT_EQ(stride, 8);
    glDisableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(4, GL_FLOAT, 0, nullptr);
}

// Records a scene into lists and runs them: colours set in a list stay after it, vertices
// without a colour in the list take the colour current when it runs, calls recorded beside the
// vertices (a translation) run in their place, lists call lists, and names go through the base.
void drawLists(const Api &api)
{
    GLuint first = api.genLists(3);
    ASSERT_NE(first, 0u);
    api.newList(first, GL_COMPILE);
    api.begin(GL_TRIANGLES);  // no colour yet: takes the one current when the list runs
    api.vertex(-0.9f, -0.9f, 0);
    api.vertex(-0.1f, -0.9f, 0);
    api.color(0.2f, 0.4f, 1, 1);
    api.vertex(-0.5f, -0.1f, 0);
    api.end();
    api.endList();
    api.newList(first + 1, GL_COMPILE);
    api.translate(0.9f, 0.9f, 0);
    api.callList(first);
    api.translate(-0.9f, -0.9f, 0);
    api.color(1, 1, 0, 1);
    api.endList();
    api.color(1, 0, 0, 1);  // compiling changed no current colour: still red here
    api.callList(first + 1);
    // NOTE: the driver's own compile-and-execute drops a vertex when a colour first appears in
    // the middle of a line loop, so this list sets its colour before glBegin only.
    api.newList(first + 2, GL_COMPILE_AND_EXECUTE);
    api.color(1, 0.5f, 0.25f, 1);
    api.begin(GL_LINE_LOOP);
    for (const auto &corner : OUTLINE) {
        api.vertex(corner[0], corner[1], 0);
    }
    api.end();
    api.endList();
    api.color(0, 1, 0, 1);
    api.listBase(first);
    const GLubyte offsets[2] = {0, 2};
    api.translate(0.8f, 0, 0);
    api.callLists(2, GL_UNSIGNED_BYTE, offsets);
    api.translate(-0.8f, 0, 0);
    api.listBase(0);
}

TEST_F(GlImmediateTest, DisplayListsReplayAsTheDriversDo)
{
    expectSamePicture("lists", drawLists);
    EXPECT_TRUE(glImmediateIsList(1));
    glImmediateDeleteLists(1, 3);
    EXPECT_FALSE(glImmediateIsList(1));
    EXPECT_EQ(glImmediateGenLists(2), 1u);  // freed names are given again
}

// Sums the red channel of a picture.
long redSum(const std::vector<uint8_t> &pixels)
{
    long sum = 0;
    for (size_t i = 0; i < pixels.size(); i += 4) {
        sum += pixels[i];
    }
    return sum;
}

// Where the GL draws lines one pixel wide only (the browser), the layer draws wider ones as
// triangles: aligned aliased lines cover the driver's pixels but at their ends, smoothed slanted
// ones as much of the screen, one pixel wide ones are lines still; the matrices come back.
TEST_F(GlImmediateTest, WideLinesDrawnAsTrianglesCoverWhatTheDriverCovers)
{
    const float ROW = 33.5f / 32 - 1;  // a pixel row's centre
    const struct {
        const char *name;
        float width;
        int smooth;
        float x0, y0, x1, y1;
        int differingMost;    // pixels that may differ (the ends), -1: not compared pixel by pixel
        double brightnessOff;  // how far the layer's total brightness may be from the driver's
    } CASES[] = {
        {"one pixel", 1, 0, -0.8f, ROW, 0.8f, ROW, 0, 0},
        {"horizontal", 5, 0, -0.8f, ROW, 0.8f, ROW, 10, 0.05},
        {"vertical", 3, 0, ROW, -0.7f, ROW, 0.7f, 6, 0.05},
        {"slanted, smoothed", 3, 1, -0.7f, -0.6f, 0.6f, 0.7f, -1, 0.03},
    };
    GLboolean wasSmooth = glIsEnabled(GL_LINE_SMOOTH), wasBlended = glIsEnabled(GL_BLEND);
    for (const auto &c : CASES) {
        c.smooth ? glEnable(GL_LINE_SMOOTH) : glDisable(GL_LINE_SMOOTH);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glLoadIdentity();
        glTranslatef(2.0f / 32, 0, 0);
        glLineWidth(c.width);
        glImmediateSetWideLines(1);
        glImmediateLineWidth(c.width);
        auto draw = [&](const Api &api) {
            api.color(1, 1, 1, 1);
            api.begin(GL_LINE_STRIP);
            api.vertex(c.x0, c.y0, 0);
            api.vertex(c.x1, c.y1, 0);
            api.end();
        };
        std::vector<uint8_t> driver = picture(DRIVER, draw), layer = picture(LAYER, draw);
        glImmediateInit();
        int differing = 0;
        for (size_t i = 0; i < driver.size(); i += 4) {
            differing += abs(driver[i] - layer[i]) > 1;
        }
        long driverSum = redSum(driver), layerSum = redSum(layer);
        ASSERT_GT(driverSum, 0) << c.name;
        EXPECT_NEAR((double)layerSum / (double)driverSum, 1.0, c.brightnessOff + 1e-9) << c.name;
        if (c.differingMost >= 0) {
            EXPECT_LE(differing, c.differingMost) << c.name;
        }
        GLfloat modelview[16];
        GLint mode = 0;
        glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_FLOAT_EQ(modelview[12], 2.0f / 32) << c.name << ": the modelview came back";
        EXPECT_EQ(mode, GL_MODELVIEW) << c.name;
    }
    glLineWidth(1);
    wasSmooth ? glEnable(GL_LINE_SMOOTH) : glDisable(GL_LINE_SMOOTH);
    wasBlended ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
    glLoadIdentity();
}

TEST_F(GlImmediateTest, MisusedCallsAreRefusedWithOneLineAndChangeNothing)
{
    const struct {
        const char *name;
        void (*misuse)();
        const char *line;
    } CASES[] = {
        {"end without begin", [] { glImmediateEnd(); }, "glEnd refused: no glBegin before it"},
        {"begin twice",
         [] {
             glImmediateBegin(GL_LINES);
             glImmediateBegin(GL_POINTS);
             glImmediateEnd();
         },
         "glBegin refused: already between glBegin and glEnd"},
        {"unknown mode", [] { glImmediateBegin(0x99); }, "glBegin refused: mode 0x99 is not a primitive"},
        {"list in a list",
         [] {
             glImmediateNewList(5, GL_COMPILE);
             glImmediateNewList(6, GL_COMPILE);
             glImmediateEndList();
         },
         "glNewList 6 refused: list 5 is being recorded"},
        {"end list alone", [] { glImmediateEndList(); }, "glEndList refused: no list is being recorded"},
        {"no names", [] { glImmediateGenLists(0); }, "glGenLists refused: 0 names"},
        {"too many names", [] { glImmediateGenLists(GL_IMMEDIATE_LIST_NAMES + 1); }, "glGenLists refused: 1048577 names"},
        {"unknown name type",
         [] {
             const GLuint names[1] = {1};
             glImmediateCallLists(1, GL_DOUBLE, names);
         },
         "glCallLists refused: type 0x140a"},
        {"unit out of range", [] { glImmediateTexCoord(GL_IMMEDIATE_TEXTURE_UNITS, 0, 0, 0, 1); },
         "Texture coordinates of unit 4 refused"},
    };
    for (const auto &c : CASES) {
        glImmediateInit();
        logCaptureStart();
        c.misuse();
        std::string log = logCaptureStop();
        EXPECT_EQ(countOccurrences(log, c.line), 1) << c.name << ": " << log;
        EXPECT_EQ(glImmediateListMode(), 0u) << c.name;
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR) << c.name;
    }
    // A list that calls itself stops at the nesting depth.
    GLuint list = glImmediateGenLists(1);
    glImmediateNewList(list, GL_COMPILE);
    glImmediateCallList(list);
    glImmediateEndList();
    logCaptureStart();
    glImmediateCallList(list);
    std::string log = logCaptureStop();
    EXPECT_EQ(countOccurrences(log, "lists nest 64 deep at most"), 1) << log;
}

}  // namespace
