#include "system/graphics/object/object3dDraw.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include <GL/gl.h>
#include <GL/glu.h>

#include "system/datatypes/memory.h"
#include "system/debug/debug.h"
#include "system/graphics/glState.h"
#include "system/graphics/object/3ds/3dsplay.h"
#include "system/graphics/object/basic3dshapes.h"
#include "system/io/assetWatch.h"
#include "system/io/io.h"

// The 3D object kind: released by objectDeinit, found by its name (so kept over a shallow refresh).
const Kind OBJECT_KIND = {
    KIND_OBJECT, "3D object", kindRelease<Object3d, objectDeinit>,
    kindNameField<Object3d, &Object3d::name>, offsetof(Object3d, handle), 3,  // place in the release order
};

Object3d *loadObject(const char *path)
{
    engineAssert(path);
    return load_model_3ds(getFilePath(path));
}

int replaceObjectTexture(Object3d *object, const char *oldName, const char *newName)
{
    engineAssert(object);
    return replace_model_3ds_material_texture(object, oldName, newName);
}

void useObjectLighting(Object3d *object, int flag)
{
    engineAssert(object != nullptr);
    // A model's display lists hold its materials as they were compiled.
    int changed = object->useLighting != flag;
    object->useLighting = flag;
    // NOTE: compiled again at once, so the next draw costs what every other does.
    if (object->type == OBJECT_TYPE_MODEL && object->data.file && changed) {
        model3dsForgetRenderData(object->data.file);
        model3dsPrepare(object);
    }
}

// Applies position, pivoted rotation, scale and colour to the modelview matrix.
static void applyTransform(const Object3d *object)
{
    const ObjectVector &position = object->position, &pivot = object->pivot;
    const ObjectVector &rotation = object->rotation, &axis = object->rotationAxis;
    glTranslatef(position.x, position.y, position.z);
    glTranslatef(pivot.x, pivot.y, pivot.z);
    // NOTE: a zero axis factor makes a zero rotation axis, which turns nothing; such a rotation is skipped.
    if (axis.x != 0) {
        glRotatef(rotation.x, -axis.x, 0, 0);
    }
    if (axis.y != 0) {
        glRotatef(rotation.y, 0, -axis.y, 0);
    }
    if (axis.z != 0) {
        glRotatef(rotation.z, 0, 0, -axis.z);
    }
    glTranslatef(-pivot.x, -pivot.y, -pivot.z);
    glScalef(object->scale.x, object->scale.y, object->scale.z);
    glColor4f(object->color.r, object->color.g, object->color.b, object->color.a);
}

// Logs, once per object, why it is not drawn; returns 0 so callers can return it.
static int refuseDrawing(Object3d *object, const char *reason)
{
    if (!object->refusalReported) {
        object->refusalReported = 1;
        debugLog(LOG_ERROR, "Object '%s' not drawn: %s", object->name, reason);
    }
    return 0;
}

// Draws the geometry of the object's type.
static void drawGeometry(Object3d *object)
{
    switch (object->type) {
    case OBJECT_TYPE_MODEL:
        if (object->data.file) {
            display3ds(object);
        } else {
            refuseDrawing(object, "no 3DS model is loaded");
        }
        break;
    case OBJECT_TYPE_CYLINDER:
        drawObjectCylinder(object);
        break;
    case OBJECT_TYPE_DISK:
        drawObjectDisk(object);
        break;
    case OBJECT_TYPE_SPHERE:
        drawObjectSphere(object);
        break;
    case OBJECT_TYPE_CUBE:
        drawObjectCube(object);
        break;
    default:
        debugLog(LOG_ERROR, "3d object type incorrect! name:'%s', type:'%d'", object->name, object->type);
        break;
    }
}

void drawObject(Object3d *object, const char *cameraName, int clearDepth, float time)
{
    glStateSettle();
    engineAssert(object != nullptr);
    // NOTE: the script's string may be freed by its interpreter, so the object keeps a copy.
    if (cameraName && (!object->cameraName || strcmp(object->cameraName, cameraName) != 0)) {
        free(object->cameraName);
        object->cameraName = strdup(cameraName);
    }
    object->clearDepth = clearDepth;
    if (clearDepth) {
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    glStateDepthFunc(GL_LEQUAL);
    glStateEnable(GL_DEPTH_TEST, 1);
    glCullFace(GL_BACK);
    glStateEnable(GL_NORMALIZE, 0);
    glPolygonOffset(1.0, 2.0);
    if (object->type == OBJECT_TYPE_MODEL && object->data.file) {
        model3dsEvaluate(object, time);
    } else if (object->type != OBJECT_TYPE_MODEL) {
        engineAssert(object->data.quadric);
    }
    glStateEnable(GL_DEPTH_TEST, 1);
    glStateEnable(GL_BLEND, 1);
    if (object->type == OBJECT_TYPE_CUSTOM) {
        applyTransform(object);
        glStateEnable(GL_BLEND, 0);
        return;
    }
    glPushMatrix();
    applyTransform(object);
    drawGeometry(object);
    glPopMatrix();
    glStateEnable(GL_BLEND, 0);
}

void objectDeinit(Object3d *object)
{
    engineAssert(object);
    assetWatchForget(object);
    // Lights and the camera follow objects by handle, so they let go of this one here.
    handleRelease(object->handle);
    free(object->cameraName);
    object->cameraName = nullptr;
    if (!object->name) {
        return;
    }
    debugLog(LOG_PLAIN, "Cleaning '%s'", object->name);
    if (object->data.file) {
        free_model_3ds(object->data.file);
        object->data.file = nullptr;
    }
    if (object->data.quadric) {
        gluDeleteQuadric(object->data.quadric);
        object->data.quadric = nullptr;
    }
    free(object->name);
    object->name = nullptr;
}
