#include "system/javascript/bindings/graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <GL/gl.h>

#include "system/datatypes/memory.h"
#include "system/debug/debug.h"
#include "system/graphics/fbo.h"
#include "system/graphics/graphics.h"
#include "system/graphics/image/image.h"
#include "system/graphics/object/basic3dshapes.h"
#include "system/graphics/object/lighting.h"
#include "system/graphics/object/object3d.h"
#include "system/graphics/texture.h"
#include "system/javascript/javascript.h"

constexpr const char *DEFAULT_CAMERA = "Camera01";

// A script type string and the basic shape it makes.
struct ShapeType {
    const char *name;
    int type;
};

static const ShapeType SHAPE_TYPES[] = {
    {"CYLINDER", OBJECT_TYPE_CYLINDER}, {"DISK", OBJECT_TYPE_DISK},     {"SPHERE", OBJECT_TYPE_SPHERE},
    {"CUBE", OBJECT_TYPE_CUBE},         {"MATRIX", OBJECT_TYPE_CUSTOM}, {"CUSTOM", OBJECT_TYPE_CUSTOM},
};
static_assert(sizeof(SHAPE_TYPES) / sizeof(SHAPE_TYPES[0]) == 6, "every basic shape type string is in the table");

// Returns the live texture argument index points to, or null after logging the refusal.
static Texture *textureArgument(duk_context *ctx, duk_idx_t index, const char *function)
{
    return jsCheckObject<Texture>(ctx, index, KIND_TEXTURE, function);
}

// Returns the live frame buffer argument index points to, or null after logging the refusal.
static Fbo *fboArgument(duk_context *ctx, duk_idx_t index, const char *function)
{
    return jsCheckObject<Fbo>(ctx, index, KIND_FBO, function);
}

// Returns the live 3D object argument index points to, or null after logging the refusal.
static Object3d *objectArgument(duk_context *ctx, duk_idx_t index, const char *function)
{
    return jsCheckObject<Object3d>(ctx, index, KIND_OBJECT, function);
}

// Pushes a texture object (empty for a null texture).
void bindingsPushTexture(duk_context *ctx, const Texture *texture)
{
    duk_push_object(ctx);
    if (!texture) {
        return;
    }
    jsPutHandle(ctx, texture->handle);
    duk_push_string(ctx, texture->name ? texture->name : "");
    duk_put_prop_string(ctx, -2, "name");
    duk_push_uint(ctx, texture->width);
    duk_put_prop_string(ctx, -2, "w");
    duk_push_uint(ctx, texture->height);
    duk_put_prop_string(ctx, -2, "h");
    duk_push_number(ctx, texture->position.x);
    duk_put_prop_string(ctx, -2, "x");
    duk_push_number(ctx, texture->position.y);
    duk_put_prop_string(ctx, -2, "y");
    duk_push_number(ctx, texture->position.z);
    duk_put_prop_string(ctx, -2, "z");
    duk_push_uint(ctx, texture->id);
    duk_put_prop_string(ctx, -2, "id");
    duk_push_int(ctx, texture->perspective3d);
    duk_put_prop_string(ctx, -2, "perspective3d");
}

// Pushes a frame buffer object with its textures where it has them.
static void pushFbo(duk_context *ctx, const Fbo *fbo)
{
    duk_push_object(ctx);
    jsPutHandle(ctx, fbo->handle);
    duk_push_int(ctx, fbo->width);
    duk_put_prop_string(ctx, -2, "width");
    duk_push_int(ctx, fbo->height);
    duk_put_prop_string(ctx, -2, "height");
    duk_push_uint(ctx, fbo->id);
    duk_put_prop_string(ctx, -2, "id");
    if (fbo->color) {
        bindingsPushTexture(ctx, fbo->color);
        duk_put_prop_string(ctx, -2, "color");
    }
    if (fbo->depth) {
        bindingsPushTexture(ctx, fbo->depth);
        duk_put_prop_string(ctx, -2, "depth");
    }
}

// Pushes a 3D object with its file name and, for basic shapes, its type string.
static void pushObject(duk_context *ctx, const Object3d *object, const char *filename, const char *typeString)
{
    duk_push_object(ctx);
    jsPutHandle(ctx, object->handle);
    duk_push_string(ctx, filename);
    duk_put_prop_string(ctx, -2, "filename");
    if (typeString) {
        duk_push_string(ctx, typeString);
        duk_put_prop_string(ctx, -2, "objectTypeString");
    }
}

// Pushes {x, y, z} and stores it as property name of the object below it.
static void putVector(duk_context *ctx, const char *name, const CameraVector &vector)
{
    duk_push_object(ctx);
    duk_push_number(ctx, vector.x);
    duk_put_prop_string(ctx, -2, "x");
    duk_push_number(ctx, vector.y);
    duk_put_prop_string(ctx, -2, "y");
    duk_push_number(ctx, vector.z);
    duk_put_prop_string(ctx, -2, "z");
    duk_put_prop_string(ctx, -2, name);
}


static duk_ret_t duk_setClearColor(duk_context *ctx)
{
    setClearColor(jsGetFloat(ctx, 0), jsGetFloat(ctx, 1), jsGetFloat(ctx, 2), jsGetFloat(ctx, 3));
    return 0;
}

static duk_ret_t duk_getObjectFromMemory(duk_context *ctx)
{
    const char *name = jsRequireString(ctx, 0, __func__);
    Object3d *object = getObjectFromMemory(name);
    if (!object) {
        debugLog(LOG_ERROR, "Could not find object by name '%s'", name);
        return 0;
    }
    pushObject(ctx, object, object->name, nullptr);
    return 1;
}

static duk_ret_t duk_useObjectLighting(duk_context *ctx)
{
    Object3d *object = objectArgument(ctx, 0, __func__);
    if (object) {
        useObjectLighting(object, jsGetInt(ctx, 1));
    }
    return 0;
}

static duk_ret_t duk_useObjectCamera(duk_context *ctx)
{
    Object3d *object = objectArgument(ctx, 0, __func__);
    if (object) {
        useObjectCamera(object, jsGetInt(ctx, 1));
    }
    return 0;
}

// Reads an object and three floats, and hands them to a vector setter.
static duk_ret_t setObjectVector(duk_context *ctx, const char *function, void (*set)(Object3d *, float, float, float))
{
    Object3d *object = objectArgument(ctx, 0, function);
    if (object) {
        set(object, jsGetFloat(ctx, 1), jsGetFloat(ctx, 2), jsGetFloat(ctx, 3));
    }
    return 0;
}

static duk_ret_t duk_setObjectScale(duk_context *ctx)
{
    return setObjectVector(ctx, __func__, setObjectScale);
}

static duk_ret_t duk_setObjectPosition(duk_context *ctx)
{
    return setObjectVector(ctx, __func__, setObjectPosition);
}

static duk_ret_t duk_setObjectPivot(duk_context *ctx)
{
    return setObjectVector(ctx, __func__, setObjectPivot);
}

static duk_ret_t duk_setObjectRotation(duk_context *ctx)
{
    Object3d *object = objectArgument(ctx, 0, __func__);
    if (object) {
        setObjectRotation(object, jsGetFloat(ctx, 1), jsGetFloat(ctx, 2), jsGetFloat(ctx, 3),
                          jsGetFloat(ctx, 4), jsGetFloat(ctx, 5), jsGetFloat(ctx, 6));
    }
    return 0;
}

static duk_ret_t duk_setObjectColor(duk_context *ctx)
{
    Object3d *object = objectArgument(ctx, 0, __func__);
    if (object) {
        setObjectColor(object, jsGetFloat(ctx, 1), jsGetFloat(ctx, 2), jsGetFloat(ctx, 3),
                       jsGetFloat(ctx, 4));
    }
    return 0;
}

// Reads a shape's slices and stacks (or loops) at index and index + 1; 1 when they make at most
// JS_MAX_COUNT facets, so that drawing the shape cannot stall a frame.
static int facetArguments(duk_context *ctx, duk_idx_t index, const char *function, int *slices, int *stacks)
{
    *slices = jsGetInt(ctx, index);
    *stacks = jsGetInt(ctx, index + 1);
    long long facets = (long long)std::max(*slices, 1) * std::max(*stacks, 1);
    return jsCheckCount(function, "facet count", facets, JS_MAX_COUNT) >= 0;
}

static duk_ret_t duk_setObjectDiskData(duk_context *ctx)
{
    const char *name = jsRequireString(ctx, 0, __func__);
    int slices = 0, loops = 0;
    if (!facetArguments(ctx, 3, __func__, &slices, &loops)) {
        return 0;
    }
    Object3d *object = setObjectDiskData(name, jsGetNumber(ctx, 1), jsGetNumber(ctx, 2), slices, loops);
    pushObject(ctx, object, object->name, "DISK");
    return 1;
}

static duk_ret_t duk_setObjectCylinderData(duk_context *ctx)
{
    const char *name = jsRequireString(ctx, 0, __func__);
    int slices = 0, stacks = 0;
    if (!facetArguments(ctx, 4, __func__, &slices, &stacks)) {
        return 0;
    }
    Object3d *object = setObjectCylinderData(name, jsGetNumber(ctx, 1), jsGetNumber(ctx, 2), jsGetNumber(ctx, 3),
                                             slices, stacks);
    pushObject(ctx, object, object->name, "CYLINDER");
    return 1;
}

static duk_ret_t duk_setObjectSphereData(duk_context *ctx)
{
    const char *name = jsRequireString(ctx, 0, __func__);
    int slices = 0, stacks = 0;
    if (!facetArguments(ctx, 2, __func__, &slices, &stacks)) {
        return 0;
    }
    Object3d *object = setObjectSphereData(name, jsGetNumber(ctx, 1), slices, stacks);
    pushObject(ctx, object, object->name, "SPHERE");
    return 1;
}

static duk_ret_t duk_setObjectCubeData(duk_context *ctx)
{
    Object3d *object = setObjectCubeData(jsRequireString(ctx, 0, __func__));
    pushObject(ctx, object, object->name, "CUBE");
    return 1;
}

static duk_ret_t duk_loadObjectBasicShape(duk_context *ctx)
{
    const char *name = jsRequireString(ctx, 0, __func__);
    const char *typeString = jsRequireString(ctx, 1, __func__);
    int type = OBJECT_TYPE_MODEL;
    for (const ShapeType &shape : SHAPE_TYPES) {
        if (strcmp(shape.name, typeString) == 0) {
            type = shape.type;
        }
    }
    if (type == OBJECT_TYPE_MODEL) {
        debugLog(LOG_ERROR, "Unknown type object type! name:'%s', type:'%s'", name, typeString);
    }
    pushObject(ctx, loadObjectBasicShape(name, type), name, typeString);
    return 1;
}

static duk_ret_t duk_drawObject(duk_context *ctx)
{
    duk_idx_t count = duk_get_top(ctx);
    if (count == 0) {
        debugLog(LOG_ERROR, "drawObject: called without an object, call ignored!");
        return 0;
    }
    Object3d *object = objectArgument(ctx, 0, __func__);
    if (!object) {
        return 0;
    }
    const char *cameraName = count > 1 ? jsGetString(ctx, 1) : DEFAULT_CAMERA;
    float time = count > 2 ? jsGetFloat(ctx, 2) : 0;
    int clearDepth = count > 3 ? jsGetInt(ctx, 3) : 0;
    drawObject(object, cameraName, clearDepth, time);
    return 0;
}

static duk_ret_t duk_setCameraPositionObject(duk_context *ctx)
{
    Object3d *object = nullptr;
    if (jsOptObject(ctx, 0, KIND_OBJECT, __func__, &object)) {
        setCameraPositionObject(object);
    }
    return 0;
}

static duk_ret_t duk_setCameraTargetObject(duk_context *ctx)
{
    Object3d *object = nullptr;
    if (jsOptObject(ctx, 0, KIND_OBJECT, __func__, &object)) {
        setCameraTargetObject(object);
    }
    return 0;
}

static duk_ret_t duk_setCameraPerspective(duk_context *ctx)
{
    setCameraPerspective(jsGetNumber(ctx, 0), jsGetNumber(ctx, 1), jsGetNumber(ctx, 2),
                         jsGetNumber(ctx, 3));
    return 0;
}

static duk_ret_t duk_setCameraPosition(duk_context *ctx)
{
    setCameraPosition(jsGetFloat(ctx, 0), jsGetFloat(ctx, 1), jsGetFloat(ctx, 2));
    return 0;
}

static duk_ret_t duk_setCameraLookAt(duk_context *ctx)
{
    setCameraLookAt(jsGetFloat(ctx, 0), jsGetFloat(ctx, 1), jsGetFloat(ctx, 2));
    return 0;
}

static duk_ret_t duk_setCameraUpVector(duk_context *ctx)
{
    setCameraUpVector(jsGetFloat(ctx, 0), jsGetFloat(ctx, 1), jsGetFloat(ctx, 2));
    return 0;
}

static duk_ret_t duk_getCamera(duk_context *ctx)
{
    const Camera *camera = getCamera();
    duk_push_object(ctx);
    duk_push_pointer(ctx, (void *)camera);
    duk_put_prop_string(ctx, -2, "ptr");
    putVector(ctx, "position", camera->position);
    putVector(ctx, "lookAt", camera->lookAt);
    putVector(ctx, "up", camera->up);
    return 1;
}

static const JsFunction OBJECT_FUNCTIONS[] = {
    {"setClearColor", duk_setClearColor, 4, 0,
     "r: number, g: number, b: number, a: number",
     "nothing",
     "Sets the colour the player clears each frame with.",
     "Non-number values read as NaN and are passed on."},
    {"getObjectFromMemory", duk_getObjectFromMemory, 1, 0,
     "name: string",
     "object {ptr, filename}, or undefined",
     "Returns the oldest live 3D object registered under name.",
     "A non-string name raises a script error (the caption shows JS ERROR). An unknown name logs \"Could not find object by name\" and returns undefined."},
    {"useObjectLighting", duk_useObjectLighting, 2, 0,
     "object: ptr of a 3D object (loadObject, setObject…Data, loadObjectBasicShape), flag: integer",
     "nothing",
     "Sets whether a model uses its own lights and materials.",
     "A missing, released or wrong kind of 3D object at argument 1 logs one refusal line and the call is ignored. A non-number flag reads as 0."},
    {"useObjectCamera", duk_useObjectCamera, 2, 0,
     "object: ptr of a 3D object (loadObject, setObject…Data, loadObjectBasicShape), flag: integer",
     "nothing",
     "Sets whether a model uses its own camera.",
     "A missing, released or wrong kind of 3D object at argument 1 logs one refusal line and the call is ignored. A non-number flag reads as 0."},
    {"setObjectScale", duk_setObjectScale, 4, 0,
     "object: ptr of a 3D object (loadObject, setObject…Data, loadObjectBasicShape), x: number, y: number, z: number",
     "nothing",
     "Sets an object's scale factors.",
     "A missing, released or wrong kind of 3D object at argument 1 logs one refusal line and the call is ignored. Non-number values read as NaN and are passed on."},
    {"setObjectPosition", duk_setObjectPosition, 4, 0,
     "object: ptr of a 3D object (loadObject, setObject…Data, loadObjectBasicShape), x: number, y: number, z: number",
     "nothing",
     "Sets an object's position.",
     "A missing, released or wrong kind of 3D object at argument 1 logs one refusal line and the call is ignored. Non-number values read as NaN and are passed on."},
    {"setObjectPivot", duk_setObjectPivot, 4, 0,
     "object: ptr of a 3D object (loadObject, setObject…Data, loadObjectBasicShape), x: number, y: number, z: number",
     "nothing",
     "Sets an object's rotation centre.",
     "A missing, released or wrong kind of 3D object at argument 1 logs one refusal line and the call is ignored. Non-number values read as NaN and are passed on."},
    {"setObjectRotation", duk_setObjectRotation, 7, 0,
     "object: ptr of a 3D object (loadObject, setObject…Data, loadObjectBasicShape), degreesX: number, degreesY: number, degreesZ: number, x: number, y: number, z: number",
     "nothing",
     "Sets an object's angles in degrees and the axis factors.",
     "A missing, released or wrong kind of 3D object at argument 1 logs one refusal line and the call is ignored. Non-number values read as NaN and are passed on."},
    {"setObjectColor", duk_setObjectColor, 5, 0,
     "object: ptr of a 3D object (loadObject, setObject…Data, loadObjectBasicShape), r: number, g: number, b: number, a: number",
     "nothing",
     "Sets an object's colour.",
     "A missing, released or wrong kind of 3D object at argument 1 logs one refusal line and the call is ignored. Non-number values read as NaN and are passed on."},
    {"setObjectDiskData", duk_setObjectDiskData, 5, 0,
     "name: string, innerRadius: number, outerRadius: number, slices: integer, loops: integer",
     "object {ptr, filename, objectTypeString}",
     "Finds or creates the disk of that name and stores its radii, slices and loops.",
     "A non-string name raises a script error (the caption shows JS ERROR). A slices x stacks count beyond 1048576 facets logs a line and the call returns nothing."},
    {"setObjectCylinderData", duk_setObjectCylinderData, 6, 0,
     "name: string, baseRadius: number, topRadius: number, height: number, slices: integer, stacks: integer",
     "object {ptr, filename, objectTypeString}",
     "Finds or creates the cylinder of that name and stores its radii, height, slices and stacks.",
     "A non-string name raises a script error (the caption shows JS ERROR). A slices x stacks count beyond 1048576 facets logs a line and the call returns nothing."},
    {"setObjectSphereData", duk_setObjectSphereData, 4, 0,
     "name: string, radius: number, slices: integer, stacks: integer",
     "object {ptr, filename, objectTypeString}",
     "Finds or creates the sphere of that name and stores its radius, slices and stacks.",
     "A non-string name raises a script error (the caption shows JS ERROR). A slices x stacks count beyond 1048576 facets logs a line and the call returns nothing."},
    {"setObjectCubeData", duk_setObjectCubeData, 1, 0,
     "name: string",
     "object {ptr, filename, objectTypeString}",
     "Finds or creates the unit cube of that name.",
     "A non-string name raises a script error (the caption shows JS ERROR)."},
    {"loadObjectBasicShape", duk_loadObjectBasicShape, 2, 0,
     "name: string, type: \"CUBE\", \"SPHERE\", \"CYLINDER\", \"DISK\", \"CUSTOM\" or \"MATRIX\"",
     "object {ptr, filename, objectTypeString}",
     "Returns the object of that name, or a new basic shape of the type.",
     "A non-string name or type raises a script error (the caption shows JS ERROR). An unknown type logs \"Unknown type object type!\"."},
    {"drawObject", duk_drawObject, DUK_VARARGS, 0,
     "object: ptr of a 3D object (loadObject, setObject…Data, loadObjectBasicShape), camera?: string (default \"Camera01\"), frame?: number (the model's keyframe time, wrapped into its frame count), clearDepth?: integer (1 clears the depth buffer first)",
     "nothing",
     "Draws the object with its transform and colour; a 3DS model is evaluated at frame and seen through its named camera unless useObjectCamera turned that off.",
     "No argument logs \"drawObject: called without an object, call ignored!\"; missing, released or wrong kind of 3D object at argument 1 logs one refusal line and the call is ignored. A non-string camera keeps the camera name the object had."},
    {"setCameraPositionObject", duk_setCameraPositionObject, DUK_VARARGS, 0,
     "object?: ptr of a 3D object, or null",
     "nothing",
     "Sets (or clears with null or nothing) the object whose position offsets the eye.",
     "A missing, released or wrong kind of 3D object at argument 1 logs one refusal line and the call is ignored. Null or missing clears."},
    {"setCameraTargetObject", duk_setCameraTargetObject, DUK_VARARGS, 0,
     "object?: ptr of a 3D object, or null",
     "nothing",
     "Sets (or clears) the object whose position offsets the point looked at.",
     "A missing, released or wrong kind of 3D object at argument 1 logs one refusal line and the call is ignored. Null or missing clears."},
    {"setCameraPerspective", duk_setCameraPerspective, 4, 0,
     "fov: number (degrees), aspect: number, near: number, far: number",
     "nothing",
     "Sets the engine camera's projection.",
     "Non-number values read as NaN and are passed on."},
    {"setCameraPosition", duk_setCameraPosition, 3, 0,
     "x: number, y: number, z: number",
     "nothing",
     "Sets the engine camera's eye.",
     "Non-number values read as NaN and are passed on."},
    {"setCameraLookAt", duk_setCameraLookAt, 3, 0,
     "x: number, y: number, z: number",
     "nothing",
     "Sets the point the engine camera looks at.",
     "Non-number values read as NaN and are passed on."},
    {"setCameraUpVector", duk_setCameraUpVector, 3, 0,
     "x: number, y: number, z: number",
     "nothing",
     "Sets the engine camera's up direction.",
     "Non-number values read as NaN and are passed on."},
    {"getCamera", duk_getCamera, 0, 0,
     "none",
     "object {ptr, position, lookAt, up}, each {x, y, z}",
     "The engine camera's vectors.",
     "Takes no arguments; extra arguments are ignored."},
};

static duk_ret_t duk_fboInit(duk_context *ctx)
{
    pushFbo(ctx, fboInit(jsRequireString(ctx, 0, __func__)));
    return 1;
}

static duk_ret_t duk_fboBind(duk_context *ctx)
{
    Fbo *fbo = nullptr;
    if (jsOptObject(ctx, 0, KIND_FBO, __func__, &fbo)) {
        fboBind(fbo);
    }
    return 0;
}

static duk_ret_t duk_fboDeinit(duk_context *ctx)
{
    Fbo *fbo = fboArgument(ctx, 0, __func__);
    if (fbo) {
        fboDeinit(fbo);
    }
    return 0;
}

static duk_ret_t duk_fboStoreDepth(duk_context *ctx)
{
    Fbo *fbo = fboArgument(ctx, 0, __func__);
    if (fbo) {
        fboStoreDepth(fbo, jsGetInt(ctx, 1));
    }
    return 0;
}

static duk_ret_t duk_fboSetDimensions(duk_context *ctx)
{
    Fbo *fbo = fboArgument(ctx, 0, __func__);
    if (!fbo) {
        return 0;
    }
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    unsigned width = jsGetUint(ctx, 1), height = jsGetUint(ctx, 2);
    if (width == 0 || height == 0 || (maxSize > 0 && (width > (unsigned)maxSize || height > (unsigned)maxSize))) {
        debugLog(LOG_ERROR, "fboSetDimensions: size %ux%u is outside 1..%d, call ignored!", width, height, maxSize);
        return 0;
    }
    fboSetDimensions(fbo, (int)width, (int)height);
    return 0;
}

static duk_ret_t duk_fboGenerateFramebuffer(duk_context *ctx)
{
    Fbo *fbo = fboArgument(ctx, 0, __func__);
    duk_push_uint(ctx, fbo ? (unsigned)fboGenerateFramebuffer(fbo) : 0);
    return 1;
}

// Returns 1 for a render fraction in (0, 1].
static int validFraction(double fraction)
{
    return fraction > 0.0 && fraction <= 1.0;
}

static duk_ret_t duk_fboSetRenderDimensions(duk_context *ctx)
{
    Fbo *fbo = fboArgument(ctx, 0, __func__);
    if (!fbo) {
        return 0;
    }
    double widthPercent = jsGetNumber(ctx, 1), heightPercent = jsGetNumber(ctx, 2);
    if (!validFraction(widthPercent) || !validFraction(heightPercent)) {
        debugLog(LOG_ERROR, "fboSetRenderDimensions: fractions %g, %g are outside (0, 1], call ignored!",
                 widthPercent, heightPercent);
        return 0;
    }
    fboSetRenderDimensions(fbo, widthPercent, heightPercent);
    return 0;
}

static duk_ret_t duk_fboGetWidth(duk_context *ctx)
{
    Fbo *fbo = fboArgument(ctx, 0, __func__);
    duk_push_int(ctx, fbo ? fboGetWidth(fbo) : 0);
    return 1;
}

static duk_ret_t duk_fboGetHeight(duk_context *ctx)
{
    Fbo *fbo = fboArgument(ctx, 0, __func__);
    duk_push_int(ctx, fbo ? fboGetHeight(fbo) : 0);
    return 1;
}

static duk_ret_t duk_fboUpdateViewport(duk_context *ctx)
{
    Fbo *fbo = nullptr;
    if (jsOptObject(ctx, 0, KIND_FBO, __func__, &fbo)) {
        fboUpdateViewport(fbo);
    }
    return 0;
}

static duk_ret_t duk_fboBindTextures(duk_context *ctx)
{
    Fbo *fbo = nullptr;
    if (jsOptObject(ctx, 0, KIND_FBO, __func__, &fbo)) {
        fboBindTextures(fbo);
    }
    return 0;
}

static const JsFunction FBO_FUNCTIONS[] = {
    {"fboInit", duk_fboInit, 1, 0,
     "name: string",
     "object {ptr, width, height, id, color?, depth?}",
     "Returns the frame buffer of that name, or a new one of the screen area's size.",
     "A non-string name raises a script error (the caption shows JS ERROR)."},
    {"fboBind", duk_fboBind, DUK_VARARGS, 0,
     "fbo?: ptr of a frame buffer, or null",
     "nothing",
     "Binds the frame buffer for rendering, or the window with null or nothing.",
     "A missing, released or wrong kind of frame buffer at argument 1 logs one refusal line and the call is ignored."},
    {"fboDeinit", duk_fboDeinit, 1, 0,
     "fbo: ptr of a frame buffer (fboInit)",
     "nothing",
     "Releases a frame buffer (its attachment textures stay).",
     "A missing, released or wrong kind of frame buffer at argument 1 logs one refusal line and the call is ignored."},
    {"fboStoreDepth", duk_fboStoreDepth, 2, 0,
     "fbo: ptr of a frame buffer (fboInit), flag: integer",
     "nothing",
     "Asks for a depth texture (1) or none (0) at the next generation.",
     "A missing, released or wrong kind of frame buffer at argument 1 logs one refusal line and the call is ignored. A non-number flag reads as 0."},
    {"fboSetDimensions", duk_fboSetDimensions, 3, 0,
     "fbo: ptr of a frame buffer (fboInit), width: integer, height: integer",
     "nothing",
     "Sets the size of the attachments made at the next generation.",
     "A missing, released or wrong kind of frame buffer at argument 1 logs one refusal line and the call is ignored. A size of 0 or beyond GL_MAX_TEXTURE_SIZE logs a line and the call is ignored."},
    {"fboGenerateFramebuffer", duk_fboGenerateFramebuffer, 1, 0,
     "fbo: ptr of a frame buffer (fboInit)",
     "integer: 1 when complete",
     "Creates the attachment textures and the GL framebuffer anew.",
     "A missing, released or wrong kind of frame buffer at argument 1 logs one refusal line and the call is ignored. The result is then 0."},
    {"fboSetRenderDimensions", duk_fboSetRenderDimensions, 3, 0,
     "fbo: ptr of a frame buffer (fboInit), widthFraction: number, heightFraction: number",
     "nothing",
     "Renders only a fraction (0, 1] of the frame buffer and narrows its textures' coordinates to match.",
     "A missing, released or wrong kind of frame buffer at argument 1 logs one refusal line and the call is ignored. Fractions outside (0, 1] log a line and the call is ignored."},
    {"fboGetWidth", duk_fboGetWidth, 1, 0,
     "fbo: ptr of a frame buffer (fboInit)",
     "integer",
     "The frame buffer's width.",
     "A missing, released or wrong kind of frame buffer at argument 1 logs one refusal line and the call is ignored. The result is then 0."},
    {"fboGetHeight", duk_fboGetHeight, 1, 0,
     "fbo: ptr of a frame buffer (fboInit)",
     "integer",
     "The frame buffer's height.",
     "A missing, released or wrong kind of frame buffer at argument 1 logs one refusal line and the call is ignored. The result is then 0."},
    {"fboUpdateViewport", duk_fboUpdateViewport, DUK_VARARGS, 0,
     "fbo?: ptr of a frame buffer, or null",
     "nothing",
     "Renders to the frame buffer (or the screen area with null): viewport, clear of colour and depth, camera.",
     "A missing, released or wrong kind of frame buffer at argument 1 logs one refusal line and the call is ignored."},
    {"fboBindTextures", duk_fboBindTextures, DUK_VARARGS, 0,
     "fbo?: ptr of a frame buffer, or null",
     "nothing",
     "Binds the depth texture on unit 1 and the colour texture on unit 0, or unbinds both with null.",
     "A missing, released or wrong kind of frame buffer at argument 1 logs one refusal line and the call is ignored."},
};

static duk_ret_t duk_imageLoadImage(duk_context *ctx)
{
    bindingsPushTexture(ctx, imageProcessImageData(jsRequireString(ctx, 0, __func__)));
    return 1;
}

static duk_ret_t duk_imageLoadImageAsync(duk_context *ctx)
{
    imageLoadImageAsync(jsRequireString(ctx, 0, __func__));
    return 0;
}

static duk_ret_t duk_drawTexture(duk_context *ctx)
{
    Texture *texture = textureArgument(ctx, 0, __func__);
    if (texture) {
        drawTexture(texture);
    }
    return 0;
}

// Reads a texture and one int, and hands them to a setter.
static duk_ret_t setTextureInt(duk_context *ctx, const char *function, void (*set)(Texture *, int))
{
    Texture *texture = textureArgument(ctx, 0, function);
    if (texture) {
        set(texture, jsGetInt(ctx, 1));
    }
    return 0;
}

static duk_ret_t duk_setTextureCenterAlignment(duk_context *ctx)
{
    return setTextureInt(ctx, __func__, setTextureCenterAlignment);
}

static duk_ret_t duk_setTexturePerspective3d(duk_context *ctx)
{
    return setTextureInt(ctx, __func__, setTexturePerspective3d);
}

static duk_ret_t duk_setTextureDefaults(duk_context *ctx)
{
    Texture *texture = textureArgument(ctx, 0, __func__);
    if (texture) {
        setTextureDefaults(texture);
    }
    return 0;
}

static duk_ret_t duk_setTextureSizeToScreenSize(duk_context *ctx)
{
    Texture *texture = textureArgument(ctx, 0, __func__);
    if (texture) {
        setTextureSizeToScreenSize(texture);
    }
    return 0;
}

static duk_ret_t duk_setTextureBlendFunc(duk_context *ctx)
{
    Texture *texture = textureArgument(ctx, 0, __func__);
    if (texture) {
        setTextureBlendFunc(texture, jsGetUint(ctx, 1), jsGetUint(ctx, 2));
    }
    return 0;
}

// Reads a texture and two ints, and hands them to a setter.
static duk_ret_t setTextureSize(duk_context *ctx, const char *function, void (*set)(Texture *, int, int))
{
    Texture *texture = textureArgument(ctx, 0, function);
    if (texture) {
        set(texture, jsGetInt(ctx, 1), jsGetInt(ctx, 2));
    }
    return 0;
}

static duk_ret_t duk_setCustomDimensionToTexture(duk_context *ctx)
{
    return setTextureSize(ctx, __func__, setCustomDimensionToTexture);
}

static duk_ret_t duk_setTextureCanvasDimensions(duk_context *ctx)
{
    return setTextureSize(ctx, __func__, setTextureCanvasDimensions);
}

static duk_ret_t duk_setTextureUvDimensions(duk_context *ctx)
{
    Texture *texture = textureArgument(ctx, 0, __func__);
    if (texture) {
        setTextureUvDimensions(texture, jsGetNumber(ctx, 1), jsGetNumber(ctx, 2), jsGetNumber(ctx, 3),
                               jsGetNumber(ctx, 4));
    }
    return 0;
}

// Reads a texture and three numbers, and hands them to a setter.
static duk_ret_t setTextureVector(duk_context *ctx, const char *function,
                                  void (*set)(Texture *, double, double, double))
{
    Texture *texture = textureArgument(ctx, 0, function);
    if (texture) {
        set(texture, jsGetNumber(ctx, 1), jsGetNumber(ctx, 2), jsGetNumber(ctx, 3));
    }
    return 0;
}

static duk_ret_t duk_setTexturePivot(duk_context *ctx)
{
    return setTextureVector(ctx, __func__, setTexturePivot);
}

static duk_ret_t duk_setTexturePosition(duk_context *ctx)
{
    return setTextureVector(ctx, __func__, setTexturePosition);
}

static duk_ret_t duk_setTextureScale(duk_context *ctx)
{
    Texture *texture = textureArgument(ctx, 0, __func__);
    if (texture) {
        setTextureScale(texture, jsGetNumber(ctx, 1), jsGetNumber(ctx, 2));
    }
    return 0;
}

static duk_ret_t duk_setTextureRotation(duk_context *ctx)
{
    Texture *texture = textureArgument(ctx, 0, __func__);
    if (texture) {
        setTextureRotation(texture, jsGetNumber(ctx, 1), jsGetNumber(ctx, 2), jsGetNumber(ctx, 3),
                           jsGetNumber(ctx, 4), jsGetNumber(ctx, 5), jsGetNumber(ctx, 6));
    }
    return 0;
}

static duk_ret_t duk_setTextureUnitTexture(duk_context *ctx)
{
    Texture *texture = textureArgument(ctx, 0, __func__);
    if (!texture) {
        return 0;
    }
    if (!duk_is_number(ctx, 1) || jsGetNumber(ctx, 1) < 0 || jsGetNumber(ctx, 1) >= MAX_TEXTURE_UNITS) {
        jsRefuseArgument(ctx, 1, __func__, "a texture unit from 0 to 3");
        return 0;
    }
    Texture *textureDst = textureArgument(ctx, 2, __func__);
    if (textureDst) {
        setTextureUnitTexture(texture, jsGetUint(ctx, 1), textureDst);
    }
    return 0;
}

static duk_ret_t duk_perspective2dBegin(duk_context *ctx)
{
    perspective2dBegin(jsGetInt(ctx, 0), jsGetInt(ctx, 1));
    return 0;
}

static duk_ret_t duk_perspective2dEnd(duk_context *)
{
    perspective2dEnd();
    return 0;
}

static const JsFunction TEXTURE_FUNCTIONS[] = {
    {"imageLoadImage", duk_imageLoadImage, 1, 0,
     "name: string (a .png under data/)",
     "texture object {ptr, name, w, h, x, y, z, id, perspective3d}; empty {} when the image is refused",
     "Returns the texture of an image, loading it the first time.",
     "A non-string name raises a script error (the caption shows JS ERROR). A missing or corrupt file logs a line and returns an empty object."},
    {"imageLoadImageAsync", duk_imageLoadImageAsync, 1, 0,
     "name: string",
     "nothing",
     "Queues a background load on the worker threads (at once without workers); see threadWaitAsyncCalls.",
     "A non-string name raises a script error (the caption shows JS ERROR)."},
    {"drawTexture", duk_drawTexture, 1, 1,
     "texture: ptr of a texture (imageLoadImage)",
     "nothing",
     "Draws the texture with its placement (2D canvas or 3D).",
     "A missing, released or wrong kind of texture at argument 1 logs one refusal line and the call is ignored."},
    {"setTextureCenterAlignment", duk_setTextureCenterAlignment, 2, 1,
     "texture: ptr of a texture (imageLoadImage), alignment: integer (0 none, 1 both, 2 horizontal, 3 vertical)",
     "nothing",
     "Sets the texture's 2D centring.",
     "A missing, released or wrong kind of texture at argument 1 logs one refusal line and the call is ignored. Non-number values read as 0."},
    {"setTexturePerspective3d", duk_setTexturePerspective3d, 2, 1,
     "texture: ptr of a texture (imageLoadImage), flag: integer",
     "nothing",
     "Draws on the 2D canvas (0) or in the 3D scene (nonzero); set it before position, pivot and rotation.",
     "A missing, released or wrong kind of texture at argument 1 logs one refusal line and the call is ignored. Non-number values read as 0."},
    {"setTextureDefaults", duk_setTextureDefaults, 1, 1,
     "texture: ptr of a texture (imageLoadImage)",
     "nothing",
     "Puts blending, size, alignment, position, pivot, scale and rotation back to their defaults.",
     "A missing, released or wrong kind of texture at argument 1 logs one refusal line and the call is ignored."},
    {"setTextureSizeToScreenSize", duk_setTextureSizeToScreenSize, 1, 1,
     "texture: ptr of a texture (imageLoadImage)",
     "nothing",
     "Draws the texture at the logical screen size.",
     "A missing, released or wrong kind of texture at argument 1 logs one refusal line and the call is ignored."},
    {"setTextureBlendFunc", duk_setTextureBlendFunc, 3, 1,
     "texture: ptr of a texture (imageLoadImage), source: GL enum, destination: GL enum",
     "nothing",
     "Sets the blend factors used when the texture is drawn.",
     "A missing, released or wrong kind of texture at argument 1 logs one refusal line and the call is ignored. Non-number values read as 0."},
    {"setCustomDimensionToTexture", duk_setCustomDimensionToTexture, 3, 1,
     "texture: ptr of a texture (imageLoadImage), width: integer, height: integer",
     "nothing",
     "Sets the drawn size; 0 keeps that axis at the image size.",
     "A missing, released or wrong kind of texture at argument 1 logs one refusal line and the call is ignored. Non-number values read as 0."},
    {"setTextureCanvasDimensions", duk_setTextureCanvasDimensions, 3, 1,
     "texture: ptr of a texture (imageLoadImage), width: integer, height: integer",
     "nothing",
     "Sets the size of the 2D canvas the texture is placed on.",
     "A missing, released or wrong kind of texture at argument 1 logs one refusal line and the call is ignored. Non-number values read as 0."},
    {"setTextureUvDimensions", duk_setTextureUvDimensions, 5, 1,
     "texture: ptr of a texture (imageLoadImage), uMin: number, vMin: number, uMax: number, vMax: number",
     "nothing",
     "Sets the texture coordinates of the lower-left and upper-right corners.",
     "A missing, released or wrong kind of texture at argument 1 logs one refusal line and the call is ignored. Non-number values read as NaN."},
    {"setTexturePivot", duk_setTexturePivot, 4, 1,
     "texture: ptr of a texture (imageLoadImage), x: number, y: number, z: number",
     "nothing",
     "Sets the pivot (z kept 0 in 2D).",
     "A missing, released or wrong kind of texture at argument 1 logs one refusal line and the call is ignored. Non-number values read as NaN."},
    {"setTexturePosition", duk_setTexturePosition, 4, 1,
     "texture: ptr of a texture (imageLoadImage), x: number, y: number, z: number",
     "nothing",
     "Sets the position (z kept 0 in 2D).",
     "A missing, released or wrong kind of texture at argument 1 logs one refusal line and the call is ignored. Non-number values read as NaN."},
    {"setTextureScale", duk_setTextureScale, 3, 1,
     "texture: ptr of a texture (imageLoadImage), x: number, y: number",
     "nothing",
     "Sets the size factors.",
     "A missing, released or wrong kind of texture at argument 1 logs one refusal line and the call is ignored. Non-number values read as NaN."},
    {"setTextureRotation", duk_setTextureRotation, 7, 1,
     "texture: ptr of a texture (imageLoadImage), angleX: number, angleY: number, angleZ: number, axisX: number, axisY: number, axisZ: number",
     "nothing",
     "Sets the angles in degrees and the axis factors (only about z in 2D).",
     "A missing, released or wrong kind of texture at argument 1 logs one refusal line and the call is ignored. Non-number values read as NaN."},
    {"setTextureUnitTexture", duk_setTextureUnitTexture, 3, 1,
     "texture: ptr of a texture (imageLoadImage), unit: integer 0 … 3, other: ptr of a texture",
     "nothing",
     "Binds the other texture on a texture unit while the first one is drawn (multitexturing for shaders).",
     "A missing, released or wrong kind of texture at argument 1 or 3 logs one refusal line and the call is ignored. A unit that is not a number from 0 to 3 is refused the same way."},
    {"perspective2dBegin", duk_perspective2dBegin, 2, 0,
     "width: integer, height: integer",
     "nothing",
     "Enters (or nests) the 2D canvas projection of width x height units.",
     "Non-number values read as 0."},
    {"perspective2dEnd", duk_perspective2dEnd, 0, 0,
     "none",
     "nothing",
     "Leaves one nesting level; the outermost level restores the 3D view.",
     "Takes no arguments; extra arguments are ignored."},
};

static duk_ret_t duk_setLight4f(duk_context *ctx)
{
    setLight4f(jsGetUint(ctx, 0), jsGetUint(ctx, 1), jsGetFloat(ctx, 2), jsGetFloat(ctx, 3),
               jsGetFloat(ctx, 4), jsGetFloat(ctx, 5));
    return 0;
}

static duk_ret_t duk_setLight4ub(duk_context *ctx)
{
    setLight4ub(jsGetUint(ctx, 0), jsGetUint(ctx, 1), jsGetUint(ctx, 2), jsGetUint(ctx, 3),
                jsGetUint(ctx, 4), jsGetUint(ctx, 5));
    return 0;
}

// Reads a light id from 0 to LIGHT_COUNT - 1; anything else (negative, too large, not a number) is
// refused with the lighting module's line. 1 when read.
static int lightIdArgument(duk_context *ctx, duk_idx_t index, unsigned *id)
{
    double value = jsGetNumber(ctx, index);
    if (!(value >= 0 && value < LIGHT_COUNT)) {
        char text[JS_ARGUMENT_TEXT_SIZE];
        debugLog(LOG_ERROR, "Incorrect light id '%s'! Maximum lights:'%d'", jsArgumentText(ctx, index, text),
                 (int)LIGHT_COUNT);
        return 0;
    }
    *id = (unsigned)value;
    return 1;
}

static duk_ret_t duk_lightInit(duk_context *ctx)
{
    unsigned id = 0;
    if (lightIdArgument(ctx, 0, &id)) {
        lightInit(id);
    }
    return 0;
}

static duk_ret_t duk_lightSetOn(duk_context *ctx)
{
    unsigned id = 0;
    if (lightIdArgument(ctx, 0, &id)) {
        lightSetOn(id);
    }
    return 0;
}

static duk_ret_t duk_lightSetOff(duk_context *ctx)
{
    unsigned id = 0;
    if (lightIdArgument(ctx, 0, &id)) {
        lightSetOff(id);
    }
    return 0;
}

// Reads a light index and a colour, and hands them to a colour setter.
static duk_ret_t setLightColor(duk_context *ctx, void (*set)(unsigned, float, float, float, float))
{
    unsigned id = 0;
    if (lightIdArgument(ctx, 0, &id)) {
        set(id, jsGetFloat(ctx, 1), jsGetFloat(ctx, 2), jsGetFloat(ctx, 3), jsGetFloat(ctx, 4));
    }
    return 0;
}

static duk_ret_t duk_lightSetAmbientColor(duk_context *ctx)
{
    return setLightColor(ctx, lightSetAmbientColor);
}

static duk_ret_t duk_lightSetDiffuseColor(duk_context *ctx)
{
    return setLightColor(ctx, lightSetDiffuseColor);
}

static duk_ret_t duk_lightSetSpecularColor(duk_context *ctx)
{
    return setLightColor(ctx, lightSetSpecularColor);
}

static duk_ret_t duk_lightSetPosition(duk_context *ctx)
{
    unsigned id = 0;
    if (lightIdArgument(ctx, 0, &id)) {
        lightSetPosition(id, jsGetFloat(ctx, 1), jsGetFloat(ctx, 2), jsGetFloat(ctx, 3));
    }
    return 0;
}

static duk_ret_t duk_lightSetPositionObject(duk_context *ctx)
{
    unsigned id = 0;
    Object3d *object = nullptr;
    if (lightIdArgument(ctx, 0, &id) && jsOptObject(ctx, 1, KIND_OBJECT, __func__, &object)) {
        lightSetPositionObject(id, object);
    }
    return 0;
}

static duk_ret_t duk_isLightingEnabled(duk_context *ctx)
{
    duk_push_int(ctx, isLightingEnabled());
    return 1;
}

static const JsFunction LIGHT_FUNCTIONS[] = {
    {"setLight4f", duk_setLight4f, 6, 0,
     "light: GL_LIGHT0 …, parameter: GL enum, a: number, b: number, c: number, d: number",
     "nothing",
     "Sets four float values of a GL light parameter directly.",
     "Non-number enums read as 0 (GL reports the error); values read as NaN."},
    {"setLight4ub", duk_setLight4ub, 6, 0,
     "light: GL_LIGHT0 …, parameter: GL enum, a … d: integers 0 … 255",
     "nothing",
     "Sets four byte values (divided by 255) of a GL light parameter directly.",
     "Non-number values read as 0; negative values as 0."},
    {"lightInit", duk_lightInit, 1, 0,
     "light: integer 0 … 7",
     "nothing",
     "Resets a light to its default colours and position.",
     "A light id that is not a number from 0 to 7 logs \"Incorrect light id\" and the call is ignored."},
    {"lightSetOn", duk_lightSetOn, 1, 0,
     "light: integer 0 … 7",
     "nothing",
     "Switches a light on and sends its settings to OpenGL.",
     "A light id that is not a number from 0 to 7 logs \"Incorrect light id\" and the call is ignored."},
    {"lightSetOff", duk_lightSetOff, 1, 0,
     "light: integer 0 … 7",
     "nothing",
     "Switches a light off.",
     "A light id that is not a number from 0 to 7 logs \"Incorrect light id\" and the call is ignored."},
    {"lightSetAmbientColor", duk_lightSetAmbientColor, 5, 0,
     "light: integer 0 … 7, r: number, g: number, b: number, a: number",
     "nothing",
     "Sets a light's ambient colour.",
     "A light id that is not a number from 0 to 7 logs \"Incorrect light id\" and the call is ignored. Non-number colour values read as NaN."},
    {"lightSetDiffuseColor", duk_lightSetDiffuseColor, 5, 0,
     "light: integer 0 … 7, r: number, g: number, b: number, a: number",
     "nothing",
     "Sets a light's diffuse colour.",
     "A light id that is not a number from 0 to 7 logs \"Incorrect light id\" and the call is ignored. Non-number colour values read as NaN."},
    {"lightSetSpecularColor", duk_lightSetSpecularColor, 5, 0,
     "light: integer 0 … 7, r: number, g: number, b: number, a: number",
     "nothing",
     "Sets a light's specular colour.",
     "A light id that is not a number from 0 to 7 logs \"Incorrect light id\" and the call is ignored. Non-number colour values read as NaN."},
    {"lightSetPosition", duk_lightSetPosition, 4, 0,
     "light: integer 0 … 7, x: number, y: number, z: number",
     "nothing",
     "Sets a light's position.",
     "A light id that is not a number from 0 to 7 logs \"Incorrect light id\" and the call is ignored. Non-number coordinates read as NaN."},
    {"lightSetPositionObject", duk_lightSetPositionObject, DUK_VARARGS, 0,
     "light: integer 0 … 7, object?: ptr of a 3D object, or null",
     "nothing",
     "Makes a light's position follow an object (null or missing: none).",
     "A light id that is not a number from 0 to 7 logs \"Incorrect light id\" and the call is ignored. A missing, released or wrong kind of 3D object at argument 2 logs one refusal line and the call is ignored."},
    {"isLightingEnabled", duk_isLightingEnabled, 0, 0,
     "none",
     "integer: 1 when lighting is on",
     "Whether GL lighting is enabled.",
     "Takes no arguments; extra arguments are ignored."},
};

void bindingsGraphicsRegister(duk_context *ctx)
{
    jsRegisterFunctions(ctx, LIGHT_FUNCTIONS);
    jsRegisterFunctions(ctx, OBJECT_FUNCTIONS);
    jsRegisterFunctions(ctx, FBO_FUNCTIONS);
    jsRegisterFunctions(ctx, TEXTURE_FUNCTIONS);
    bindingsBatchRegister(ctx);
    bindingsTextRegister(ctx);
    bindingsModelsRegister(ctx);
    bindingsParticlesRegister(ctx);
}
