#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <string>

#include "graphicsFixture.h"
#include "system/graphics/object/basic3dshapes.h"
#include "system/graphics/object/object3dDraw.h"

namespace {

class ProjectionTest : public GraphicsTest {};

// Reads a GL matrix.
std::vector<double> matrix(GLenum which)
{
    std::vector<double> values(16);
    glGetDoublev(which, values.data());
    return values;
}

// The modelview matrix gluLookAt makes for an eye and a centre with y up.
std::vector<double> lookAtMatrix(double ex, double ey, double ez, double cx, double cy, double cz)
{
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    gluLookAt(ex, ey, ez, cx, cy, cz, 0, 1, 0);
    std::vector<double> values = matrix(GL_MODELVIEW_MATRIX);
    glPopMatrix();
    return values;
}

// Expects two matrices to be equal to single precision.
void expectMatrix(const std::vector<double> &actual, const std::vector<double> &expected, const char *label)
{
    for (int i = 0; i < 16; i++) {
        EXPECT_NEAR(actual[i], expected[i], 1e-5) << label << " element " << i;
    }
}

TEST_F(ProjectionTest, NestedBeginKeepsTheOutermostCanvas)
{
    std::vector<double> projection3d = matrix(GL_PROJECTION_MATRIX);
    perspective2dBegin(64, 64);
    perspective2dBegin(32, 32);
    EXPECT_EQ(perspective2dGetCount(), 2);
    // A 16-unit square is 16 pixels on the outer 64-unit canvas, not 32 on the nested 32-unit one.
    glColor3f(1, 0, 0);
    glRectf(0, 0, 16, 16);
    perspective2dEnd();
    EXPECT_EQ(perspective2dGetCount(), 1);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    perspective2dEnd();
    EXPECT_EQ(perspective2dGetCount(), 0);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    expectMatrix(matrix(GL_PROJECTION_MATRIX), projection3d, "restored projection");
    expectMatrix(matrix(GL_MODELVIEW_MATRIX), lookAtMatrix(0, 0, 2, 0, 0, 0), "restored camera");
    expectPixels("nested canvas", {{15, 15, RED}, {16, 15, BLACK}, {15, 16, BLACK}});
    GLint depth = 0;
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);
}

// Returns the depth of the projection matrix stack.
GLint projectionDepth()
{
    GLint depth = 0;
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depth);
    return depth;
}

// The canvas a run of draws declares is entered once, resized in place, kept inside a hold and
// left, with the camera's view put back, when a draw declares the 3D view.
TEST_F(ProjectionTest, CanvasIsEnteredOnceForARunOfDrawsAndLeftForTheView)
{
    std::vector<double> projection3d = matrix(GL_PROJECTION_MATRIX);
    glStateCanvas(64, 64);
    glStateCanvas(64, 64);
    EXPECT_EQ(projectionDepth(), 2) << "entered once";
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    glStateCanvas(32, 32);
    EXPECT_EQ(projectionDepth(), 2) << "another size changes the projection in place";
    EXPECT_NEAR(matrix(GL_PROJECTION_MATRIX)[0], 2.0 / 32, 1e-9);
    glColor3f(1, 0, 0);
    glRectf(0, 0, 16, 16);
    expectPixels("32-unit canvas", {{31, 31, RED}, {33, 33, BLACK}});
    glStateView3d();
    EXPECT_EQ(projectionDepth(), 1);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    expectMatrix(matrix(GL_PROJECTION_MATRIX), projection3d, "the camera's projection");
    expectMatrix(matrix(GL_MODELVIEW_MATRIX), lookAtMatrix(0, 0, 2, 0, 0, 0), "the camera's view");
    // A held canvas is the one draws use until it is released.
    perspective2dBegin(16, 16);
    glStateCanvas(64, 64);
    glStateView3d();
    glStateSettle();
    EXPECT_EQ(projectionDepth(), 2);
    EXPECT_NEAR(matrix(GL_PROJECTION_MATRIX)[0], 2.0 / 16, 1e-9);
    perspective2dEnd();
    EXPECT_EQ(projectionDepth(), 1);
    expectMatrix(matrix(GL_PROJECTION_MATRIX), projection3d, "released");
    glColor3f(1, 1, 1);
}

TEST_F(ProjectionTest, UnpairedEndIsReportedAndChangesNoState)
{
    perspective2dBegin(64, 64);
    perspective2dEnd();
    std::vector<double> projection = matrix(GL_PROJECTION_MATRIX);
    logCaptureStart();
    perspective2dEnd();
    std::string log = logCaptureStop();
    EXPECT_NE(log.find("ERROR: perspective2dBegin call missing! perspective2dCount:'-1'"), std::string::npos) << log;
    EXPECT_EQ(perspective2dGetCount(), -1);
    expectMatrix(matrix(GL_PROJECTION_MATRIX), projection, "untouched projection");
    // The next begin only counts back up to 0 and sets up no canvas.
    perspective2dBegin(64, 64);
    EXPECT_EQ(perspective2dGetCount(), 0);
    expectMatrix(matrix(GL_PROJECTION_MATRIX), projection, "still untouched");
}

TEST_F(ProjectionTest, ViewResetAddsThePositionAndTargetObjects)
{
    Object3d *mover = setObjectCubeData("mover");
    Object3d *target = setObjectCubeData("target");
    setObjectPosition(mover, 1, 2, 3);
    setObjectPosition(target, 0, 1, 0);
    struct Case {
        const char *label;
        Object3d *positionObject, *targetObject;
        double eye[3], centre[3];
    } cases[] = {
        {"no objects", nullptr, nullptr, {0, 0, 2}, {0, 0, 0}},
        {"position object", mover, nullptr, {1, 2, 5}, {0, 0, 0}},
        {"target object", nullptr, target, {0, 0, 2}, {0, 1, 0}},
        {"both", mover, target, {1, 2, 5}, {0, 1, 0}},
    };
    for (const Case &c : cases) {
        setCameraPositionObject(c.positionObject);
        setCameraTargetObject(c.targetObject);
        viewReset();
        expectMatrix(matrix(GL_MODELVIEW_MATRIX),
                     lookAtMatrix(c.eye[0], c.eye[1], c.eye[2], c.centre[0], c.centre[1], c.centre[2]), c.label);
    }
    // Setters alone reach GL only at the next reset.
    std::vector<double> before = matrix(GL_MODELVIEW_MATRIX);
    setCameraPosition(5, 5, 5);
    setCameraPerspective(90, 2, 0.5, 10);
    expectMatrix(matrix(GL_MODELVIEW_MATRIX), before, "unchanged until viewReset");
    EXPECT_EQ(getCamera()->position.x, 5);
    // Released objects no longer move the camera.
    setCameraPositionObject(mover);
    setCameraTargetObject(target);
    memoryDeinitType(KIND_OBJECT);
    EXPECT_EQ(handleGet(getCamera()->positionObject, KIND_OBJECT), nullptr);
    EXPECT_EQ(handleGet(getCamera()->targetObject, KIND_OBJECT), nullptr);
    viewReset();
}

TEST_F(ProjectionTest, CameraLooksAtTheTargetObject)
{
    Object3d *cube = setObjectCubeData("cube");
    setObjectColor(cube, 0, 1, 0, 1);
    setObjectPosition(cube, 3, 0, 0);
    Object3d *target = setObjectCubeData("target");
    struct Case {
        const char *label;
        float targetX;
        std::vector<PixelCheck> pixels;
    } cases[] = {
        {"looking past the cube", 0, {{32, 32, BLACK}, {63, 32, BLACK}}},
        {"looking at the cube", 3, {{32, 32, GREEN}, {2, 32, BLACK}}},
    };
    setCameraPosition(0, 0, 4);
    setCameraTargetObject(target);
    for (const Case &c : cases) {
        clear(0, 0, 0);
        setObjectPosition(target, c.targetX, 0, 0);
        viewReset();
        drawObject(cube, "Camera01", 0, 0);
        expectPixels(c.label, c.pixels);
    }
}

}  // namespace
