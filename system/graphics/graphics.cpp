/*
 * Keeps the clear colour and a single camera in one static record, and turns that camera into GL
 * matrices. The setters only store values; the camera reaches GL when viewReset loads the
 * projection and then the modelview matrix from it. The 2D calls keep no count of their own and
 * pass on to the holds of the GL state layer.
 */
#include "system/graphics/graphics.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "system/debug/debug.h"
#include "system/graphics/glState.h"
#include "system/graphics/object/object3d.h"
#include "system/graphics/screen.h"

static struct {
    float clearColor[4] = {0, 0, 0, 1};
    Camera camera = {};
} graphics;

void setClearColor(float r, float g, float b, float a)
{
    graphics.clearColor[0] = r;
    graphics.clearColor[1] = g;
    graphics.clearColor[2] = b;
    graphics.clearColor[3] = a;
}

void getClearColor(float *rgba)
{
    for (int i = 0; i < 4; i++) {
        rgba[i] = graphics.clearColor[i];
    }
}

void perspective2dBegin(int width, int height)
{
    glStateCanvasHold(width, height);
}

void perspective2dEnd()
{
    // One begin followed by two ends gives -1 here, which is logged before execution carries on.
    int holds = glStateCanvasRelease();
    if (holds < 0) {
        debugLog(LOG_ERROR, "perspective2dBegin call missing! perspective2dCount:'%d'", holds);
    }
}

int perspective2dGetCount()
{
    return glStateCanvasHolds();
}

void cameraInit()
{
    Camera *camera = &graphics.camera;
    camera->position = {0, 0, 2};
    camera->lookAt = {0, 0, 0};
    camera->up = {0, 1, 0};
    camera->positionObject = 0;
    camera->targetObject = 0;
    camera->fov = 45;
    camera->aspect = getWindowScreenAreaAspectRatio();
    camera->near = 1;
    camera->far = 1000;
}

void viewReset()
{
    // Comes before the matrix loads, since leaving a canvas pops matrices and would discard them.
    glStateView3d();
    const Camera *camera = &graphics.camera;
    windowUpdateViewport();
    glStateMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(camera->fov, camera->aspect, camera->near, camera->far);
    glStateMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Copies, so the object offsets don't pile up in the camera from call to call: eye (0, 0, 2)
    // with its object at (5, 0, 0) gives (5, 0, 2).
    CameraVector eye = camera->position, centre = camera->lookAt;
    ObjectVector eyeObject = objectHandlePosition(camera->positionObject);
    ObjectVector targetObject = objectHandlePosition(camera->targetObject);
    eye.x += eyeObject.x;
    eye.y += eyeObject.y;
    eye.z += eyeObject.z;
    centre.x += targetObject.x;
    centre.y += targetObject.y;
    centre.z += targetObject.z;
    gluLookAt(eye.x, eye.y, eye.z, centre.x, centre.y, centre.z, camera->up.x, camera->up.y, camera->up.z);
}

void setCameraPosition(float x, float y, float z)
{
    graphics.camera.position = {x, y, z};
}

void setCameraLookAt(float x, float y, float z)
{
    graphics.camera.lookAt = {x, y, z};
}

void setCameraUpVector(float x, float y, float z)
{
    graphics.camera.up = {x, y, z};
}

// Nothing is checked here; gluPerspective needs a nonzero aspect and positive, differing clipping
// distances.
void setCameraPerspective(double fov, double aspect, double near, double far)
{
    Camera *camera = &graphics.camera;
    camera->fov = fov;
    camera->aspect = aspect;
    camera->near = near;
    camera->far = far;
}

// Stores the handle, not the pointer; viewReset looks the position up each time, so the eye
// follows a moving object.
void setCameraPositionObject(Object3d *object)
{
    graphics.camera.positionObject = object ? object->handle : 0;
}

void setCameraTargetObject(Object3d *object)
{
    graphics.camera.targetObject = object ? object->handle : 0;
}

const Kind CAMERA_KIND = {KIND_CAMERA, "camera", nullptr, nullptr, 0, 0};

// Points at the live record, so writes through it count at the next viewReset.
Camera *getCamera()
{
    return &graphics.camera;
}
