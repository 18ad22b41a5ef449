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
    return jsCheckObject<Texture>(ctx, index, HANDLE_KIND_TEXTURE, function);
}

// Returns the live frame buffer argument index points to, or null after logging the refusal.
static Fbo *fboArgument(duk_context *ctx, duk_idx_t index, const char *function)
{
    return jsCheckObject<Fbo>(ctx, index, HANDLE_KIND_FBO, function);
}

// Returns the live 3D object argument index points to, or null after logging the refusal.
static Object3d *objectArgument(duk_context *ctx, duk_idx_t index, const char *function)
{
    return jsCheckObject<Object3d>(ctx, index, HANDLE_KIND_OBJECT, function);
}

// Pushes a texture object (empty for a null texture).
static void pushTexture(duk_context *ctx, const Texture *texture)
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
        pushTexture(ctx, fbo->color);
        duk_put_prop_string(ctx, -2, "color");
    }
    if (fbo->depth) {
        pushTexture(ctx, fbo->depth);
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
    if (jsOptObject(ctx, 0, HANDLE_KIND_OBJECT, __func__, &object)) {
        setCameraPositionObject(object);
    }
    return 0;
}

static duk_ret_t duk_setCameraTargetObject(duk_context *ctx)
{
    Object3d *object = nullptr;
    if (jsOptObject(ctx, 0, HANDLE_KIND_OBJECT, __func__, &object)) {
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
    {"setClearColor", duk_setClearColor, 4},
    {"getObjectFromMemory", duk_getObjectFromMemory, 1},
    {"useObjectLighting", duk_useObjectLighting, 2},
    {"useObjectCamera", duk_useObjectCamera, 2},
    {"setObjectScale", duk_setObjectScale, 4},
    {"setObjectPosition", duk_setObjectPosition, 4},
    {"setObjectPivot", duk_setObjectPivot, 4},
    {"setObjectRotation", duk_setObjectRotation, 7},
    {"setObjectColor", duk_setObjectColor, 5},
    {"setObjectDiskData", duk_setObjectDiskData, 5},
    {"setObjectCylinderData", duk_setObjectCylinderData, 6},
    {"setObjectSphereData", duk_setObjectSphereData, 4},
    {"setObjectCubeData", duk_setObjectCubeData, 1},
    {"loadObjectBasicShape", duk_loadObjectBasicShape, 2},
    {"drawObject", duk_drawObject, DUK_VARARGS},
    {"setCameraPositionObject", duk_setCameraPositionObject, DUK_VARARGS},
    {"setCameraTargetObject", duk_setCameraTargetObject, DUK_VARARGS},
    {"setCameraPerspective", duk_setCameraPerspective, 4},
    {"setCameraPosition", duk_setCameraPosition, 3},
    {"setCameraLookAt", duk_setCameraLookAt, 3},
    {"setCameraUpVector", duk_setCameraUpVector, 3},
    {"getCamera", duk_getCamera, 0},
};

static duk_ret_t duk_fboInit(duk_context *ctx)
{
    pushFbo(ctx, fboInit(jsRequireString(ctx, 0, __func__)));
    return 1;
}

static duk_ret_t duk_fboBind(duk_context *ctx)
{
    Fbo *fbo = nullptr;
    if (jsOptObject(ctx, 0, HANDLE_KIND_FBO, __func__, &fbo)) {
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
    if (jsOptObject(ctx, 0, HANDLE_KIND_FBO, __func__, &fbo)) {
        fboUpdateViewport(fbo);
    }
    return 0;
}

static duk_ret_t duk_fboBindTextures(duk_context *ctx)
{
    Fbo *fbo = nullptr;
    if (jsOptObject(ctx, 0, HANDLE_KIND_FBO, __func__, &fbo)) {
        fboBindTextures(fbo);
    }
    return 0;
}

static const JsFunction FBO_FUNCTIONS[] = {
    {"fboInit", duk_fboInit, 1},
    {"fboBind", duk_fboBind, DUK_VARARGS},
    {"fboDeinit", duk_fboDeinit, 1},
    {"fboStoreDepth", duk_fboStoreDepth, 2},
    {"fboSetDimensions", duk_fboSetDimensions, 3},
    {"fboGenerateFramebuffer", duk_fboGenerateFramebuffer, 1},
    {"fboSetRenderDimensions", duk_fboSetRenderDimensions, 3},
    {"fboGetWidth", duk_fboGetWidth, 1},
    {"fboGetHeight", duk_fboGetHeight, 1},
    {"fboUpdateViewport", duk_fboUpdateViewport, DUK_VARARGS},
    {"fboBindTextures", duk_fboBindTextures, DUK_VARARGS},
};

static duk_ret_t duk_imageLoadImage(duk_context *ctx)
{
    pushTexture(ctx, imageProcessImageData(jsRequireString(ctx, 0, __func__)));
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
    {"imageLoadImage", duk_imageLoadImage, 1},
    {"imageLoadImageAsync", duk_imageLoadImageAsync, 1},
    {"drawTexture", duk_drawTexture, 1, 1},
    {"setTextureCenterAlignment", duk_setTextureCenterAlignment, 2, 1},
    {"setTexturePerspective3d", duk_setTexturePerspective3d, 2, 1},
    {"setTextureDefaults", duk_setTextureDefaults, 1, 1},
    {"setTextureSizeToScreenSize", duk_setTextureSizeToScreenSize, 1, 1},
    {"setTextureBlendFunc", duk_setTextureBlendFunc, 3, 1},
    {"setCustomDimensionToTexture", duk_setCustomDimensionToTexture, 3, 1},
    {"setTextureCanvasDimensions", duk_setTextureCanvasDimensions, 3, 1},
    {"setTextureUvDimensions", duk_setTextureUvDimensions, 5, 1},
    {"setTexturePivot", duk_setTexturePivot, 4, 1},
    {"setTexturePosition", duk_setTexturePosition, 4, 1},
    {"setTextureScale", duk_setTextureScale, 3, 1},
    {"setTextureRotation", duk_setTextureRotation, 7, 1},
    {"setTextureUnitTexture", duk_setTextureUnitTexture, 3, 1},
    {"perspective2dBegin", duk_perspective2dBegin, 2},
    {"perspective2dEnd", duk_perspective2dEnd, 0},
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
    if (lightIdArgument(ctx, 0, &id) && jsOptObject(ctx, 1, HANDLE_KIND_OBJECT, __func__, &object)) {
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
    {"setLight4f", duk_setLight4f, 6},
    {"setLight4ub", duk_setLight4ub, 6},
    {"lightInit", duk_lightInit, 1},
    {"lightSetOn", duk_lightSetOn, 1},
    {"lightSetOff", duk_lightSetOff, 1},
    {"lightSetAmbientColor", duk_lightSetAmbientColor, 5},
    {"lightSetDiffuseColor", duk_lightSetDiffuseColor, 5},
    {"lightSetSpecularColor", duk_lightSetSpecularColor, 5},
    {"lightSetPosition", duk_lightSetPosition, 4},
    {"lightSetPositionObject", duk_lightSetPositionObject, DUK_VARARGS},
    {"isLightingEnabled", duk_isLightingEnabled, 0},
};

void bindingsGraphicsRegister(duk_context *ctx)
{
    jsRegisterFunctions(ctx, LIGHT_FUNCTIONS);
    jsRegisterFunctions(ctx, OBJECT_FUNCTIONS);
    jsRegisterFunctions(ctx, FBO_FUNCTIONS);
    jsRegisterFunctions(ctx, TEXTURE_FUNCTIONS);
    bindingsTextRegister(ctx);
    bindingsModelsRegister(ctx);
    bindingsParticlesRegister(ctx);
}
