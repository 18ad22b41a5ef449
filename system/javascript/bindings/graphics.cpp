/*
 * Gives scripts the engine's 3D objects, camera, frame buffers, images, textures, 2D canvas and
 * lights. Tables pair a script name with a native function and the kinds its arguments are read
 * with; many rows call the engine directly, and small wrappers stand between where arguments need
 * a limit, a default or another order. The jsPushResult overloads turn engine structures into
 * script objects that carry a handle and copies of some fields. A script passes such an object
 * back, and the ScriptObject kinds turn it into the engine pointer again. The only state kept here
 * is the camera's handle.
 */
#include "system/javascript/bindings/graphics.h"

#include <algorithm>
#include <cstring>

#include <GL/gl.h>

#include "system/datatypes/memory.h"
#include "system/debug/debug.h"
#include "system/graphics/fbo.h"
#include "system/graphics/graphics.h"
#include "system/graphics/image/image.h"
#include "system/graphics/object/basic3dshapes.h"
#include "system/graphics/object/lighting.h"
#include "system/graphics/object/object3dDraw.h"
#include "system/graphics/texture.h"
#include "system/javascript/bindings/scriptKinds.h"

// Used by drawScriptObject when the script names no camera. The help text of drawObject repeats
// the name, so the two have to change together.
constexpr const char *DEFAULT_CAMERA = "Camera01";

// A script type string and the basic shape it makes.
struct ShapeType {
    // Compared with strcmp, so a script has to write it in capitals exactly as in the table.
    const char *name;
    int type;
};

// Read both ways: basicShape goes from string to type, shapeTypeString from type to string. MATRIX
// and CUSTOM share one type, so the way back from OBJECT_TYPE_CUSTOM is not unique and
// shapeTypeString settles it by itself.
static const ShapeType SHAPE_TYPES[] = {
    {"CYLINDER", OBJECT_TYPE_CYLINDER}, {"DISK", OBJECT_TYPE_DISK},     {"SPHERE", OBJECT_TYPE_SPHERE},
    {"CUBE", OBJECT_TYPE_CUBE},         {"MATRIX", OBJECT_TYPE_CUSTOM}, {"CUSTOM", OBJECT_TYPE_CUSTOM},
};
// Counts the strings, not the types: six strings stand for five types. A new row needs the 6
// raised, and its string belongs in the help text of loadObjectBasicShape too.
static_assert(sizeof(SHAPE_TYPES) / sizeof(SHAPE_TYPES[0]) == 6, "every basic shape type string is in the table");


// A light id from 0 to LIGHT_COUNT - 1, refused with the lighting module's own line.
struct LightId : JsKindBase {
    // KIND states the range 0 to LIGHT_COUNT - 1 and read() tests the same range on its own, so a
    // change to one needs the same change in the other.
    static constexpr JsKind KIND = {"integer {min} … {max}", "a light id at {at} that is not a number from {min} to {max} "
                                    "(logged as \"Incorrect light id\")",
                                    1, KIND_GENERAL, false, 0, LIGHT_COUNT - 1, "0"};
    // Writes *id only when it returns true; after a refusal the caller's value is as it was.
    static bool read(duk_context *ctx, duk_idx_t index, const char *, unsigned *id)
    {
        double value = jsGetNumber(ctx, index);
        // Written as a negated range so that NaN, for which both comparisons are false, is refused
        // as well. The test comes before the cast because converting a negative or too large
        // double to unsigned is undefined. A fraction inside the range is cut off: 2.7 becomes
        // light 2, while -0.5 is refused.
        if (!(value >= 0 && value < LIGHT_COUNT)) {
            char text[JS_ARGUMENT_TEXT_SIZE];
            debugLog(LOG_ERROR, "Incorrect light id '%s'! Maximum lights:'%d'", jsArgumentText(ctx, index, text),
                     (int)LIGHT_COUNT);
            return false;
        }
        *id = (unsigned)value;
        return true;
    }
};

// Leaves exactly one object on the stack, an empty one for a null texture, so a script can read a
// property of the result even after a failed load. The fields are copies from the moment of the
// call: a later change of position or size in the engine does not show in an object the script
// already holds. Not static, so other files can push textures with it too.
void jsPushResult(duk_context *ctx, const Texture *texture)
{
    duk_push_object(ctx);
    if (!texture) {
        return;
    }
    jsPutHandle(ctx, texture->handle);
    // Duktape pushes null for a null string; the empty string keeps the property a string for the
    // script.
    duk_push_string(ctx, texture->name ? texture->name : "");
    // Each of these calls takes the value just pushed off the stack, which brings the object back
    // to the top. That is why -2 is right for every property here.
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
static void jsPushResult(duk_context *ctx, Fbo *fbo)
{
    // Unlike the texture version this one has no empty result: fbo is read at once and must not be
    // null. The properties color and depth exist only when the buffer has those textures, so a
    // script can test for them.
    duk_push_object(ctx);
    jsPutHandle(ctx, fbo->handle);
    duk_push_int(ctx, fbo->width);
    duk_put_prop_string(ctx, -2, "width");
    duk_push_int(ctx, fbo->height);
    duk_put_prop_string(ctx, -2, "height");
    duk_push_uint(ctx, fbo->id);
    duk_put_prop_string(ctx, -2, "id");
    if (fbo->color) {
        // The cast selects the texture overload. It leaves the finished texture object on top of
        // the frame buffer's object, and the next line stores it there as a nested object.
        jsPushResult(ctx, (const Texture *)fbo->color);
        duk_put_prop_string(ctx, -2, "color");
    }
    if (fbo->depth) {
        jsPushResult(ctx, (const Texture *)fbo->depth);
        duk_put_prop_string(ctx, -2, "depth");
    }
}

// Returns the script type string of a basic shape, or null for other objects.
static const char *shapeTypeString(int type)
{
    for (const ShapeType &shape : SHAPE_TYPES) {
        // The custom type is skipped here because its first match in the table would be MATRIX;
        // the line after the loop returns CUSTOM for it instead. A sphere matches its row and
        // gives SPHERE, and a loaded model matches none and gives null.
        if (shape.type == type && type != OBJECT_TYPE_CUSTOM) {
            return shape.name;
        }
    }
    return type == OBJECT_TYPE_CUSTOM ? "CUSTOM" : nullptr;
}

// Pushes one value in every case. Without an object, noneIsNull chooses between null and
// undefined; with one, the script gets the handle, a filename and, where it is known, the type
// string.
void jsPushResult(duk_context *ctx, const ScriptObject3d &object)
{
    if (!object.object) {
        if (object.noneIsNull) {
            duk_push_null(ctx);
        } else {
            duk_push_undefined(ctx);
        }
        return;
    }
    duk_push_object(ctx);
    jsPutHandle(ctx, object.object->handle);
    // A filename given by the caller wins over the object's own name. basicShape passes the name
    // the script asked for, while findObject passes null and so gets the object's name.
    duk_push_string(ctx, object.filename ? object.filename : object.object->name);
    duk_put_prop_string(ctx, -2, "filename");
    // The caller's string goes first because it can say more than the type: a shape asked for as
    // MATRIX is reported as MATRIX, though the type alone would give CUSTOM. When neither source
    // has a string, the property is left out.
    const char *typeString = object.typeString ? object.typeString : shapeTypeString(object.object->type);
    if (typeString) {
        duk_push_string(ctx, typeString);
        duk_put_prop_string(ctx, -2, "objectTypeString");
    }
}

// ---- Objects and the camera ----

static ScriptObject3d findObject(const char *name)
{
    // A name that is not found is logged but does not stop the script. The result then holds a
    // null object with noneIsNull false, which jsPushResult turns into undefined.
    Object3d *object = getObjectFromMemory(name);
    if (!object) {
        debugLog(LOG_ERROR, "Could not find object by name '%s'", name);
    }
    return {object, nullptr, nullptr, false};
}

// Returns 1 when a shape of slices x stacks (or loops) makes at most JS_MAX_COUNT facets, so that
// drawing it cannot stall a frame; else logs the count.
static int facetsFit(const char *function, int slices, int stacks)
{
    // Multiplied as long long, since two large int values would overflow: 100000 x 100000 is
    // 10000000000. Counts below 1 are taken as 1, so a zero or negative count cannot hide a large
    // other one: slices 0 and stacks 2000000 still come to 2000000 facets and are refused.
    long long facets = (long long)std::max(slices, 1) * std::max(stacks, 1);
    return jsCheckCount(function, "facet count", facets, JS_MAX_COUNT) >= 0;
}

// The facet check runs before the engine call, so a refused call neither creates the disk nor
// changes one that already has this name. The empty result holds no object, and the script gets no
// handle. The cylinder and the sphere below work the same way; the cube has no counts to check.
static ScriptObject3d diskData(const char *name, double innerRadius, double outerRadius, int slices, int loops)
{
    if (!facetsFit("setObjectDiskData", slices, loops)) {
        return {};
    }
    return {setObjectDiskData(name, innerRadius, outerRadius, slices, loops)};
}

static ScriptObject3d cylinderData(const char *name, double baseRadius, double topRadius, double height, int slices,
                                   int stacks)
{
    // The name passed here is the script's name for the function, so that the logged line points
    // to the call in the script.
    if (!facetsFit("setObjectCylinderData", slices, stacks)) {
        return {};
    }
    return {setObjectCylinderData(name, baseRadius, topRadius, height, slices, stacks)};
}

static ScriptObject3d sphereData(const char *name, double radius, int slices, int stacks)
{
    if (!facetsFit("setObjectSphereData", slices, stacks)) {
        return {};
    }
    return {setObjectSphereData(name, radius, slices, stacks)};
}

static ScriptObject3d cubeData(const char *name)
{
    return {setObjectCubeData(name)};
}

// Returns the object of that name, or a new basic shape of the type string's type.
static ScriptObject3d basicShape(const char *name, const char *typeString)
{
    // OBJECT_TYPE_MODEL serves as the mark for "not found", which works because no row of
    // SHAPE_TYPES has that type. A future row with it would be reported as unknown.
    int type = OBJECT_TYPE_MODEL;
    for (const ShapeType &shape : SHAPE_TYPES) {
        if (strcmp(shape.name, typeString) == 0) {
            type = shape.type;
        }
    }
    if (type == OBJECT_TYPE_MODEL) {
        debugLog(LOG_ERROR, "Unknown type object type! name:'%s', type:'%s'", name, typeString);
    }
    // Reached after an unknown type too: the line is logged and the call still goes on with
    // OBJECT_TYPE_MODEL. name and typeString are passed along as the script wrote them, so its
    // object shows the string it asked for.
    return {loadObjectBasicShape(name, type), name, typeString};
}

// Draws an object through its camera (missing: the default one) at a keyframe time.
static void drawScriptObject(Object3d *object, const char *cameraName, float time, int clearDepth)
{
    // The script gives the time before clearDepth and drawObject takes them the other way round,
    // so keep the order here in mind when either list changes. Only a missing camera gets the
    // default; an empty string is passed on as it is.
    drawObject(object, cameraName ? cameraName : DEFAULT_CAMERA, clearDepth, time);
}

// The engine camera as a script gets it: a checked handle and its vectors.
struct ScriptCamera {
    // Must not be null: jsPushResult reads the vectors through it. They are read when the result
    // is pushed, not when this struct is filled.
    Camera *camera;
};

// Pushes {x, y, z} and stores it as property name of the object below it.
static void putVector(duk_context *ctx, const char *name, const CameraVector &vector)
{
    // The stack starts with the target on top and ends the same way. In between, the new vector
    // object lies over the target, so the last call finds the target at -2, stores the vector
    // there and takes it off. This is what lets the caller write several vectors in a row.
    duk_push_object(ctx);
    duk_push_number(ctx, vector.x);
    duk_put_prop_string(ctx, -2, "x");
    duk_push_number(ctx, vector.y);
    duk_put_prop_string(ctx, -2, "y");
    duk_push_number(ctx, vector.z);
    duk_put_prop_string(ctx, -2, "z");
    duk_put_prop_string(ctx, -2, name);
}

// The camera's handle, made when a script first asks for the camera.
static struct {
    // Zero at program start, as static storage is, and filled by the first push of the camera.
    Handle camera;
} scriptCamera;

static void jsPushResult(duk_context *ctx, const ScriptCamera &script)
{
    // Makes a handle only when the stored one does not lead to this camera, as on the first call.
    // Later calls find the same pointer and reuse the handle, so a script can ask for the camera
    // in every frame without using up a new handle each time.
    if (handleGet(scriptCamera.camera, KIND_CAMERA) != script.camera) {
        scriptCamera.camera = handleCreate(KIND_CAMERA, script.camera);
    }
    duk_push_object(ctx);
    jsPutHandle(ctx, scriptCamera.camera);
    // Copies of the vectors: writing to position.x in the script changes only the script's object.
    // Moving the camera takes setCameraPosition and its neighbours in CAMERA_FUNCTIONS.
    putVector(ctx, "position", script.camera->position);
    putVector(ctx, "lookAt", script.camera->lookAt);
    putVector(ctx, "up", script.camera->up);
}

static ScriptCamera camera()
{
    return {getCamera()};
}

// Objects: their settings, the shapes made and the objects drawn.
static const JsFunction OBJECT_FUNCTIONS[] = {
    jsFunction<setClearColor, Number, Number, Number, Number>("setClearColor", "r, g, b, a", nullptr,
        "Sets the colour the player clears each frame with."),
    jsFunction<findObject, String>("getObjectFromMemory", "name", "object {ptr, filename}, or undefined",
        "Returns the oldest live 3D object registered under name.",
        "An unknown name logs \"Could not find object by name\" and returns undefined."),
    jsFunction<useObjectLighting, ScriptObject<Object3d>, Flag>("useObjectLighting", "object, flag", nullptr,
        "Sets whether a model uses its own lights and materials."),
    jsFunction<useObjectCamera, ScriptObject<Object3d>, Flag>("useObjectCamera", "object, flag", nullptr,
        "Sets whether a model uses its own camera."),
    jsFunction<setObjectScale, ScriptObject<Object3d>, Number, Number, Number>("setObjectScale", "object, x, y, z", nullptr,
        "Sets an object's scale factors."),
    jsFunction<setObjectPosition, ScriptObject<Object3d>, Number, Number, Number>("setObjectPosition", "object, x, y, z",
        nullptr, "Sets an object's position."),
    jsFunction<setObjectPivot, ScriptObject<Object3d>, Number, Number, Number>("setObjectPivot", "object, x, y, z", nullptr,
        "Sets an object's rotation centre."),
    jsFunction<setObjectRotation, ScriptObject<Object3d>, Number, Number, Number, Number, Number, Number>(
        "setObjectRotation", "object, degreesX, degreesY, degreesZ, x, y, z", nullptr,
        "Sets an object's angles in degrees and the axis factors."),
    jsFunction<setObjectColor, ScriptObject<Object3d>, Number, Number, Number, Number>("setObjectColor",
        "object, r, g, b, a", nullptr, "Sets an object's colour."),
    jsFunction<diskData, String, Number, Number, Integer, Integer>("setObjectDiskData",
        "name, innerRadius, outerRadius, slices, loops", "object {ptr, filename, objectTypeString}",
        "Finds or creates the disk of that name and stores its radii, slices and loops.",
        "A slices x stacks count beyond 1048576 facets logs a line and the call returns nothing."),
    jsFunction<cylinderData, String, Number, Number, Number, Integer, Integer>("setObjectCylinderData",
        "name, baseRadius, topRadius, height, slices, stacks", "object {ptr, filename, objectTypeString}",
        "Finds or creates the cylinder of that name and stores its radii, height, slices and stacks.",
        "A slices x stacks count beyond 1048576 facets logs a line and the call returns nothing."),
    jsFunction<sphereData, String, Number, Integer, Integer>("setObjectSphereData", "name, radius, slices, stacks",
        "object {ptr, filename, objectTypeString}",
        "Finds or creates the sphere of that name and stores its radius, slices and stacks.",
        "A slices x stacks count beyond 1048576 facets logs a line and the call returns nothing."),
    jsFunction<cubeData, String>("setObjectCubeData", "name", "object {ptr, filename, objectTypeString}",
        "Finds or creates the unit cube of that name."),
    jsFunction<basicShape, String, String>("loadObjectBasicShape",
        "name, type (\"CUBE\", \"SPHERE\", \"CYLINDER\", \"DISK\", \"CUSTOM\" or \"MATRIX\")",
        "object {ptr, filename, objectTypeString}", "Returns the object of that name, or a new basic shape of the type.",
        "An unknown type logs \"Unknown type object type!\"."),
    jsFunction<drawScriptObject, ScriptObject<Object3d>, Optional<String>, Optional<Number>, Optional<Flag>>("drawObject",
        "object, camera (default \"Camera01\"), frame (the model's keyframe time, wrapped into its frame count), "
        "clearDepth (1 clears the depth buffer first)",
        nullptr,
        "Draws the object with its transform and colour; a 3DS model is evaluated at frame and seen through its named "
        "camera unless useObjectCamera turned that off."),
};

// The engine camera's settings: applied when the view is set.
static const JsFunction CAMERA_FUNCTIONS[] = {
    jsFunction<setCameraPositionObject, OptionalScriptObject<Object3d>>("setCameraPositionObject", "object", nullptr,
        "Sets (or clears with null or nothing) the object whose position offsets the eye."),
    jsFunction<setCameraTargetObject, OptionalScriptObject<Object3d>>("setCameraTargetObject", "object", nullptr,
        "Sets (or clears) the object whose position offsets the point looked at."),
    jsFunction<setCameraPerspective, Number, Number, Number, Number>("setCameraPerspective",
        "fov (degrees), aspect, near, far", nullptr, "Sets the engine camera's projection."),
    jsFunction<setCameraPosition, Number, Number, Number>("setCameraPosition", "x, y, z", nullptr,
        "Sets the engine camera's eye."),
    jsFunction<setCameraLookAt, Number, Number, Number>("setCameraLookAt", "x, y, z", nullptr,
        "Sets the point the engine camera looks at."),
    jsFunction<setCameraUpVector, Number, Number, Number>("setCameraUpVector", "x, y, z", nullptr,
        "Sets the engine camera's up direction."),
    jsFunction<camera>("getCamera", "", "object {ptr, position, lookAt, up}, each {x, y, z}",
        "The engine camera's vectors; its ptr is a camera handle, not an address."),
};

// ---- Frame buffers ----

// Sets the attachments' size, within 1 … GL_MAX_TEXTURE_SIZE.
static void setFboDimensions(Fbo *fbo, int width, int height)
{
    // Starts at 0 because glGetIntegerv leaves the variable alone when it fails. The upper limit
    // is then skipped by the maxSize > 0 test below, and only a size of 0 is refused.
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // The limit itself is allowed: with a maximum of 4096, 4096 x 1 passes and 4097 x 1 is
    // refused. Negative sizes are not tested here, since the IntegerIn kinds in FBO_FUNCTIONS
    // start at 0. A refused call leaves the frame buffer's former size in place.
    if (width == 0 || height == 0 || (maxSize > 0 && (width > maxSize || height > maxSize))) {
        debugLog(LOG_ERROR, "fboSetDimensions: size %ux%u is outside 1..%d, call ignored!", (unsigned)width,
                 (unsigned)height, maxSize);
        return;
    }
    fboSetDimensions(fbo, width, height);
}

// Returns 1 for a render fraction in (0, 1].
static int validFraction(double fraction)
{
    // NaN fails both comparisons and so counts as invalid. 1.0 is valid and means the full size;
    // 0.0 is not, as nothing would be rendered.
    return fraction > 0.0 && fraction <= 1.0;
}

static void setFboRenderDimensions(Fbo *fbo, double widthPercent, double heightPercent)
{
    // Both fractions are checked before anything is set, so a pair such as 0.5 and 1.5 is refused
    // as a whole and the width is not changed alone.
    if (!validFraction(widthPercent) || !validFraction(heightPercent)) {
        debugLog(LOG_ERROR, "fboSetRenderDimensions: fractions %g, %g are outside (0, 1], call ignored!",
                 widthPercent, heightPercent);
        return;
    }
    fboSetRenderDimensions(fbo, widthPercent, heightPercent);
}

// The order of calls matters to a script: fboInit gives the object, fboStoreDepth and
// fboSetDimensions only note what is wanted, and fboGenerateFramebuffer makes the textures from
// it. A new size therefore shows only after another generation. The rows with OptionalScriptObject
// accept null as the window or as no texture; the others need a frame buffer.
static const JsFunction FBO_FUNCTIONS[] = {
    jsFunction<fboInit, String>("fboInit", "name", "object {ptr, width, height, id, color?, depth?}",
        "Returns the frame buffer of that name, or a new one of the screen area's size."),
    jsFunction<fboBind, OptionalScriptObject<Fbo>>("fboBind", "fbo", nullptr,
        "Binds the frame buffer for rendering, or the window with null or nothing."),
    jsFunction<fboDeinit, ScriptObject<Fbo>>("fboDeinit", "fbo", nullptr,
        "Releases a frame buffer (its attachment textures stay)."),
    jsFunction<fboStoreDepth, ScriptObject<Fbo>, Flag>("fboStoreDepth", "fbo, flag", nullptr,
        "Asks for a depth texture (1) or none (0) at the next generation."),
    jsFunction<setFboDimensions, ScriptObject<Fbo>, IntegerIn<0, INT_MAX>, IntegerIn<0, INT_MAX>>("fboSetDimensions",
        "fbo, width, height", nullptr, "Sets the size of the attachments made at the next generation.",
        "A size of 0 or beyond GL_MAX_TEXTURE_SIZE logs a line and the call is ignored."),
    jsFunction<fboGenerateFramebuffer, ScriptObject<Fbo>>("fboGenerateFramebuffer", "fbo", "integer: 1 when complete",
        "Creates the attachment textures and the GL framebuffer anew."),
    jsFunction<setFboRenderDimensions, ScriptObject<Fbo>, Number, Number>("fboSetRenderDimensions",
        "fbo, widthFraction, heightFraction", nullptr,
        "Renders only a fraction (0, 1] of the frame buffer and narrows its textures' coordinates to match.",
        "Fractions outside (0, 1] log a line and the call is ignored."),
    jsFunction<fboGetWidth, ScriptObject<Fbo>>("fboGetWidth", "fbo", nullptr, "The frame buffer's width."),
    jsFunction<fboGetHeight, ScriptObject<Fbo>>("fboGetHeight", "fbo", nullptr, "The frame buffer's height."),
    jsFunction<fboUpdateViewport, OptionalScriptObject<Fbo>>("fboUpdateViewport", "fbo", nullptr,
        "Renders to the frame buffer (or the screen area with null): viewport, clear of colour and depth, camera."),
    jsFunction<fboBindTextures, OptionalScriptObject<Fbo>>("fboBindTextures", "fbo", nullptr,
        "Binds the depth texture on unit 1 and the colour texture on unit 0, or unbinds both with null."),
};

// ---- Images and textures ----

static const JsFunction IMAGE_FUNCTIONS[] = {
    jsFunction<imageProcessImageData, String>("imageLoadImage", "name (a .png under data/)",
        "texture object {ptr, name, w, h, x, y, z, id, perspective3d}; empty {} when the image is refused",
        "Returns the texture of an image, loading it the first time.",
        "A missing or corrupt file logs a line and returns an empty object."),
    jsFunction<imageLoadImageAsync, String>("imageLoadImageAsync", "name", nullptr,
        "Queues a background load on the worker threads (at once without workers); see threadWaitAsyncCalls."),
};

// Binds the other texture on a unit while the texture is drawn.
static void setUnitTexture(Texture *texture, unsigned unit, Texture *other)
{
    setTextureUnitTexture(texture, unit, other);
}

// Drawing textures and their settings, which the draw reads.
static const JsFunction TEXTURE_FUNCTIONS[] = {
    jsFunction<drawTexture, ScriptObject<Texture>>("drawTexture", "texture", nullptr,
        "Draws the texture with its placement (2D canvas or 3D)."),
    jsFunction<setTextureCenterAlignment, ScriptObject<Texture>, IntegerIn<0, 3>>("setTextureCenterAlignment",
        "texture, alignment (0 none, 1 both, 2 horizontal, 3 vertical)", nullptr, "Sets the texture's 2D centring."),
    jsFunction<setTexturePerspective3d, ScriptObject<Texture>, Flag>("setTexturePerspective3d", "texture, flag", nullptr,
        "Draws on the 2D canvas (0) or in the 3D scene (nonzero); set it before position, pivot and rotation."),
    jsFunction<setTextureDefaults, ScriptObject<Texture>>("setTextureDefaults", "texture", nullptr,
        "Puts blending, size, alignment, position, pivot, scale and rotation back to their defaults."),
    jsFunction<setTextureSizeToScreenSize, ScriptObject<Texture>>("setTextureSizeToScreenSize", "texture", nullptr,
        "Draws the texture at the logical screen size."),
    jsFunction<setTextureBlendFunc, ScriptObject<Texture>, GlEnum, GlEnum>("setTextureBlendFunc",
        "texture, source, destination", nullptr, "Sets the blend factors used when the texture is drawn."),
    jsFunction<setCustomDimensionToTexture, ScriptObject<Texture>, Integer, Integer>("setCustomDimensionToTexture",
        "texture, width, height", nullptr, "Sets the drawn size; 0 keeps that axis at the image size."),
    jsFunction<setTextureCanvasDimensions, ScriptObject<Texture>, Integer, Integer>("setTextureCanvasDimensions",
        "texture, width, height", nullptr, "Sets the size of the 2D canvas the texture is placed on."),
    jsFunction<setTextureUvDimensions, ScriptObject<Texture>, Number, Number, Number, Number>("setTextureUvDimensions",
        "texture, uMin, vMin, uMax, vMax", nullptr,
        "Sets the texture coordinates of the lower-left and upper-right corners."),
    jsFunction<setTexturePivot, ScriptObject<Texture>, Number, Number, Number>("setTexturePivot", "texture, x, y, z",
        nullptr, "Sets the pivot (z kept 0 in 2D)."),
    jsFunction<setTexturePosition, ScriptObject<Texture>, Number, Number, Number>("setTexturePosition", "texture, x, y, z",
        nullptr, "Sets the position (z kept 0 in 2D)."),
    jsFunction<setTextureScale, ScriptObject<Texture>, Number, Number>("setTextureScale", "texture, x, y", nullptr,
        "Sets the size factors."),
    jsFunction<setTextureRotation, ScriptObject<Texture>, Number, Number, Number, Number, Number, Number>(
        "setTextureRotation", "texture, angleX, angleY, angleZ, axisX, axisY, axisZ", nullptr,
        "Sets the angles in degrees and the axis factors (only about z in 2D)."),
    jsFunction<setUnitTexture, ScriptObject<Texture>, IntegerIn<0, MAX_TEXTURE_UNITS - 1>, ScriptObject<Texture>>(
        "setTextureUnitTexture", "texture, unit, other", nullptr,
        "Binds the other texture on a texture unit while the first one is drawn (multitexturing for shaders)."),
};

// Each begin needs its own end. After two begins and one end the script is still on the 2D canvas,
// and what it draws next is not in the 3D view.
static const JsFunction CANVAS_FUNCTIONS[] = {
    jsFunction<perspective2dBegin, Integer, Integer>("perspective2dBegin", "width, height", nullptr,
        "Enters (or nests) the 2D canvas projection of width x height units."),
    jsFunction<perspective2dEnd>("perspective2dEnd", "", nullptr,
        "Leaves one nesting level; the outermost level restores the 3D view."),
};

// ---- Lights ----

static const JsFunction LIGHT_FUNCTIONS[] = {
    jsFunction<setLight4f, GlEnum, GlEnum, Number, Number, Number, Number>("setLight4f",
        "light (GL_LIGHT0 …), parameter, a, b, c, d", nullptr,
        "Sets four float values of a GL light parameter directly.", "A wrong enum is GL's error."),
    jsFunction<setLight4ub, GlEnum, GlEnum, IntegerIn<0, 255>, IntegerIn<0, 255>, IntegerIn<0, 255>,
               IntegerIn<0, 255>>("setLight4ub", "light (GL_LIGHT0 …), parameter, a, b, c, d", nullptr,
        "Sets four byte values (divided by 255) of a GL light parameter directly.", "A wrong enum is GL's error."),
    jsFunction<lightInit, LightId>("lightInit", "light", nullptr, "Resets a light to its default colours and position."),
    jsFunction<lightSetOn, LightId>("lightSetOn", "light", nullptr,
        "Switches a light on and sends its settings to OpenGL."),
    jsFunction<lightSetOff, LightId>("lightSetOff", "light", nullptr, "Switches a light off."),
    jsFunction<lightSetAmbientColor, LightId, Number, Number, Number, Number>("lightSetAmbientColor",
        "light, r, g, b, a", nullptr, "Sets a light's ambient colour."),
    jsFunction<lightSetDiffuseColor, LightId, Number, Number, Number, Number>("lightSetDiffuseColor",
        "light, r, g, b, a", nullptr, "Sets a light's diffuse colour."),
    jsFunction<lightSetSpecularColor, LightId, Number, Number, Number, Number>("lightSetSpecularColor",
        "light, r, g, b, a", nullptr, "Sets a light's specular colour."),
    jsFunction<lightSetPosition, LightId, Number, Number, Number>("lightSetPosition", "light, x, y, z", nullptr,
        "Sets a light's position."),
    jsFunction<lightSetPositionObject, LightId, OptionalScriptObject<Object3d>>("lightSetPositionObject", "light, object",
        nullptr, "Makes a light's position follow an object (null or missing: none)."),
    jsFunction<isLightingEnabled>("isLightingEnabled", "", "integer: 1 when lighting is on",
        "Whether GL lighting is enabled."),
};

// Registers this file's seven tables, then calls the register functions for batches, text, models
// and particles, which so belong to the one group "Graphics" in bindings.cpp. A table added to
// this file reaches scripts only once it has a line here.
void bindingsGraphicsRegister(duk_context *ctx)
{
    jsRegisterFunctions(ctx, LIGHT_FUNCTIONS);
    jsRegisterFunctions(ctx, OBJECT_FUNCTIONS);
    jsRegisterFunctions(ctx, CAMERA_FUNCTIONS);
    jsRegisterFunctions(ctx, FBO_FUNCTIONS);
    jsRegisterFunctions(ctx, IMAGE_FUNCTIONS);
    jsRegisterFunctions(ctx, TEXTURE_FUNCTIONS);
    jsRegisterFunctions(ctx, CANVAS_FUNCTIONS);
    bindingsBatchRegister(ctx);
    bindingsTextRegister(ctx);
    bindingsModelsRegister(ctx);
    bindingsParticlesRegister(ctx);
}
