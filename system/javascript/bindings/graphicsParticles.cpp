// Script functions of the spline containers and the particle systems, and the trampolines
// through which particle systems call script functions back.
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "system/debug/debug.h"
#include "system/graphics/particle/particle.h"
#include "system/graphics/texture.h"
#include "system/javascript/bindings/graphics.h"
#include "system/javascript/javascript.h"
#include "system/math/splines/spline.h"

// Returns the live texture a script value points to, or null.
static Texture *textureValue(duk_context *ctx, duk_idx_t index)
{
    return duk_is_pointer(ctx, index) ? handleGet<Texture>((Handle)duk_get_pointer(ctx, index), KIND_TEXTURE)
                                      : nullptr;
}

// Reads three finite numbers from index on as a vector; 0 after the refusal line otherwise.
static int vectorArgument(duk_context *ctx, duk_idx_t index, const char *function, ParticleVector *vector)
{
    return jsCheckFiniteFloat(ctx, index, function, &vector->x) &&
           jsCheckFiniteFloat(ctx, index + 1, function, &vector->y) &&
           jsCheckFiniteFloat(ctx, index + 2, function, &vector->z);
}

// Reads four finite numbers from index on as a colour; 0 after the refusal line otherwise.
static int colorArgument(duk_context *ctx, duk_idx_t index, const char *function, ParticleColor *color)
{
    return jsCheckFiniteFloat(ctx, index, function, &color->r) &&
           jsCheckFiniteFloat(ctx, index + 1, function, &color->g) &&
           jsCheckFiniteFloat(ctx, index + 2, function, &color->b) &&
           jsCheckFiniteFloat(ctx, index + 3, function, &color->a);
}

// ---- Trampolines ----

// Pushes a callback argument: a new object whose ptr is handle.
static void pushCallbackObject(duk_context *ctx, Handle handle)
{
    duk_push_object(ctx);
    jsPutHandle(ctx, handle);
}

// Calls the global script function name with the container and the particle.
static void particleCallback(ParticleContainer *container, Particle *particle, const char *name)
{
    duk_context *ctx = jsGetContext();
    if (!ctx || !name) {
        return;
    }
    if (!particle->handle) {
        particle->handle = handleCreate(KIND_PARTICLE, particle);
    }
    duk_get_global_string(ctx, name);
    pushCallbackObject(ctx, container->handle);
    pushCallbackObject(ctx, particle->handle);
    if (duk_pcall(ctx, 2) != DUK_EXEC_SUCCESS) {
        // NOTE: the particle is not named, so that one failing callback is one message, counted as it repeats.
        debugLog(LOG_ERROR, "Call failure! particleContainer:'" LOG_POINTER "', jsFunction:'%s', error: %s",
                 (uintptr_t)container->handle, name, jsErrorText(ctx, -1).c_str());
        jsFlagError();
    }
    duk_pop(ctx);
}

// The init slot's trampoline.
static void initParticleCallback(ParticleContainer *container, Particle *particle)
{
    particleCallback(container, particle, container->initParticleFunctionName);
}

// The update slot's trampoline.
static void updateParticleCallback(ParticleContainer *container, Particle *particle)
{
    particleCallback(container, particle, container->updateParticleFunctionName);
}

// The container slot's trampoline: calls its global script function with the container.
static void updateParticleContainerCallback(ParticleContainer *container)
{
    duk_context *ctx = jsGetContext();
    const char *name = container->updateParticleContainerFunctionName;
    if (!ctx || !name) {
        return;
    }
    duk_get_global_string(ctx, name);
    pushCallbackObject(ctx, container->handle);
    if (duk_pcall(ctx, 1) != DUK_EXEC_SUCCESS) {
        debugLog(LOG_ERROR, "Call failure! particleContainer:'" LOG_POINTER "', jsFunction:'%s', error: %s",
                 (uintptr_t)container->handle, name, jsErrorText(ctx, -1).c_str());
        jsFlagError();
    }
    duk_pop(ctx);
}

// ---- Splines ----

static duk_ret_t duk_loadSplineContainerFromFile(duk_context *ctx)
{
    const char *name = jsRequireString(ctx, 0, __func__);
    SplineContainer *container = loadSplineContainerFromFile(name);
    duk_push_object(ctx);
    if (container) {
        jsPutHandle(ctx, container->handle);
        duk_push_string(ctx, name);
        duk_put_prop_string(ctx, -2, "name");
    }
    return 1;
}

static duk_ret_t duk_drawSplineContainer(duk_context *ctx)
{
    SplineContainer *container = jsCheckObject<SplineContainer>(ctx, 0, KIND_SPLINE_CONTAINER, __func__);
    float begin, end;
    if (container && jsCheckFiniteFloat(ctx, 1, __func__, &begin) && jsCheckFiniteFloat(ctx, 2, __func__, &end)) {
        drawSplineContainer(container, begin, end);
    }
    return 0;
}

// ---- Particle containers ----

// Returns the container of argument 1, or null after the refusal line.
static ParticleContainer *containerArgument(duk_context *ctx, const char *function)
{
    return jsCheckObject<ParticleContainer>(ctx, 0, KIND_PARTICLE_CONTAINER, function);
}

static duk_ret_t duk_initParticleContainer(duk_context *ctx)
{
    ParticleContainer *container = initParticleContainer(nullptr);
    duk_push_object(ctx);
    jsPutHandle(ctx, container->handle);
    return 1;
}

static duk_ret_t duk_initParticleContainerParticles(duk_context *ctx)
{
    ParticleContainer *container = containerArgument(ctx, __func__);
    int first = 0, count = 0;
    if (container && jsCheckInteger(ctx, 1, __func__, 0, PARTICLE_COUNT_MAX, &first) &&
        jsCheckInteger(ctx, 2, __func__, 0, PARTICLE_COUNT_MAX, &count)) {
        initParticleContainerParticles(container, (uint32_t)first, (uint32_t)count);
    }
    return 0;
}

static duk_ret_t duk_drawParticleContainer(duk_context *ctx)
{
    ParticleContainer *container = containerArgument(ctx, __func__);
    if (container) {
        drawParticleContainer(container);
    }
    return 0;
}

// Stores a copy of the script function name of argument 2 in *slot; 0 after the refusal line.
static int bindFunctionName(duk_context *ctx, const char *function, char **slot)
{
    const char *name = jsGetString(ctx, 1);
    if (!name || !*name) {
        jsRefuseArgument(ctx, 1, function, "the name of a script function");
        return 0;
    }
    char *copy = strdup(name);
    engineAssert(copy);
    free(*slot);
    *slot = copy;
    return 1;
}

static duk_ret_t duk_bindParticleContainerInitParticleFunction(duk_context *ctx)
{
    ParticleContainer *container = containerArgument(ctx, __func__);
    if (container && bindFunctionName(ctx, __func__, &container->initParticleFunctionName)) {
        container->initParticleFunction = initParticleCallback;
    }
    return 0;
}

static duk_ret_t duk_bindParticleContainerUpdateParticleFunction(duk_context *ctx)
{
    ParticleContainer *container = containerArgument(ctx, __func__);
    if (container && bindFunctionName(ctx, __func__, &container->updateParticleFunctionName)) {
        container->updateParticleFunction = updateParticleCallback;
    }
    return 0;
}

static duk_ret_t duk_bindParticleContainerUpdateParticleContainerFunction(duk_context *ctx)
{
    ParticleContainer *container = containerArgument(ctx, __func__);
    if (container && bindFunctionName(ctx, __func__, &container->updateParticleContainerFunctionName)) {
        container->updateParticleContainerFunction = updateParticleContainerCallback;
    }
    return 0;
}

static duk_ret_t duk_setParticleContainerPerspective3d(duk_context *ctx)
{
    ParticleContainer *container = containerArgument(ctx, __func__);
    int flag = jsGetInt(ctx, 1);
    if (container) {
        setParticleContainerPerspective3d(container, flag ? 1 : 0);
    }
    return 0;
}

// Reads the texture array of argument 2 into textures, skipping (with a line) what is not a texture.
static int textureListArgument(duk_context *ctx, const char *function, std::vector<Texture *> *textures)
{
    if (!duk_is_array(ctx, 1)) {
        return 1;  // no textures: points
    }
    duk_size_t length = duk_get_length(ctx, 1);
    if (length > PARTICLE_TEXTURES_MAX) {
        debugLog(LOG_ERROR, "%s: %lu textures refused, at most %u, call ignored!", jsScriptName(function),
                 (unsigned long)length, PARTICLE_TEXTURES_MAX);
        return 0;
    }
    for (duk_size_t i = 0; i < length; i++) {
        duk_get_prop_index(ctx, 1, (duk_uarridx_t)i);
        Texture *texture = textureValue(ctx, -1);
        duk_pop(ctx);
        if (texture) {
            textures->push_back(texture);
        } else {
            debugLog(LOG_ERROR, "%d/%d texture pointer is not valid. Are you passing texture pointer correctly?",
                     (int)i + 1, (int)length);
        }
    }
    return 1;
}

static duk_ret_t duk_setParticleContainerDefaultTextureList(duk_context *ctx)
{
    ParticleContainer *container = containerArgument(ctx, __func__);
    std::vector<Texture *> textures;
    if (container && textureListArgument(ctx, __func__, &textures)) {
        setParticleContainerDefaultTextureList(container, textures.data(), (uint32_t)textures.size());
    }
    return 0;
}

// Calls set with the container and two finite numbers.
static duk_ret_t setContainerPair(duk_context *ctx, const char *function,
                                  void (*set)(ParticleContainer *, float, float))
{
    ParticleContainer *container = containerArgument(ctx, function);
    float a, b;
    if (container && jsCheckFiniteFloat(ctx, 1, function, &a) && jsCheckFiniteFloat(ctx, 2, function, &b)) {
        set(container, a, b);
    }
    return 0;
}

static duk_ret_t duk_setParticleContainerTime(duk_context *ctx)
{
    return setContainerPair(ctx, __func__, setParticleContainerTime);
}

static duk_ret_t duk_setParticleContainerParticleDurationRange(duk_context *ctx)
{
    return setContainerPair(ctx, __func__, setParticleContainerParticleDurationRange);
}

static duk_ret_t duk_setParticleContainerParticleFadeTimeRange(duk_context *ctx)
{
    return setContainerPair(ctx, __func__, setParticleContainerParticleFadeTimeRange);
}

static duk_ret_t duk_setParticleContainerParticleInitDelay(duk_context *ctx)
{
    ParticleContainer *container = containerArgument(ctx, __func__);
    float seconds;
    if (container && jsCheckFiniteFloat(ctx, 1, __func__, &seconds)) {
        setParticleContainerParticleInitDelay(container, seconds);
    }
    return 0;
}

static duk_ret_t duk_setParticleContainerParticleInitCountMax(duk_context *ctx)
{
    ParticleContainer *container = containerArgument(ctx, __func__);
    int count = 0;
    if (container && jsCheckInteger(ctx, 1, __func__, -1, PARTICLE_COUNT_MAX, &count)) {
        setParticleContainerParticleInitCountMax(container, count);
    }
    return 0;
}

// Calls set with the container and a vector.
static duk_ret_t setContainerVector(duk_context *ctx, const char *function,
                                    void (*set)(ParticleContainer *, ParticleVector))
{
    ParticleContainer *container = containerArgument(ctx, function);
    ParticleVector vector;
    if (container && vectorArgument(ctx, 1, function, &vector)) {
        set(container, vector);
    }
    return 0;
}

static duk_ret_t duk_setParticleContainerPosition(duk_context *ctx)
{
    return setContainerVector(ctx, __func__, setParticleContainerPosition);
}

static duk_ret_t duk_setParticleContainerParticlePivot(duk_context *ctx)
{
    return setContainerVector(ctx, __func__, setParticleContainerParticlePivot);
}

static duk_ret_t duk_setParticleContainerDirection(duk_context *ctx)
{
    return setContainerVector(ctx, __func__, setParticleContainerDirection);
}

// Calls set with the container and two vectors (minimum, maximum).
static duk_ret_t setContainerRange(duk_context *ctx, const char *function,
                                   void (*set)(ParticleContainer *, ParticleVector, ParticleVector))
{
    ParticleContainer *container = containerArgument(ctx, function);
    ParticleVector min, max;
    if (container && vectorArgument(ctx, 1, function, &min) && vectorArgument(ctx, 4, function, &max)) {
        set(container, min, max);
    }
    return 0;
}

static duk_ret_t duk_setParticleContainerPositionRange(duk_context *ctx)
{
    return setContainerRange(ctx, __func__, setParticleContainerPositionRange);
}

static duk_ret_t duk_setParticleContainerParticleScaleRange(duk_context *ctx)
{
    return setContainerRange(ctx, __func__, setParticleContainerParticleScaleRange);
}

static duk_ret_t duk_setParticleContainerParticleAngleRange(duk_context *ctx)
{
    return setContainerRange(ctx, __func__, setParticleContainerParticleAngleRange);
}

static duk_ret_t duk_setParticleContainerParticleColor(duk_context *ctx)
{
    ParticleContainer *container = containerArgument(ctx, __func__);
    ParticleColor color;
    if (container && colorArgument(ctx, 1, __func__, &color)) {
        setParticleContainerParticleColor(container, color);
    }
    return 0;
}

// ---- Particles (reached through the callbacks) ----

// Returns the particle of argument 1, or null after the refusal line.
static Particle *particleArgument(duk_context *ctx, const char *function)
{
    return jsCheckObject<Particle>(ctx, 0, KIND_PARTICLE, function);
}

static duk_ret_t duk_setParticleTexture(duk_context *ctx)
{
    Particle *particle = particleArgument(ctx, __func__);
    Texture *texture = particle ? jsCheckObject<Texture>(ctx, 1, KIND_TEXTURE, __func__) : nullptr;
    if (texture) {
        setParticleTexture(particle, texture);
    }
    return 0;
}

static duk_ret_t duk_setParticleActive(duk_context *ctx)
{
    Particle *particle = particleArgument(ctx, __func__);
    int active = 0;
    if (particle && jsCheckInteger(ctx, 1, __func__, -1, 1, &active)) {
        setParticleActive(particle, active);
    }
    return 0;
}

static duk_ret_t duk_setParticleTime(duk_context *ctx)
{
    Particle *particle = particleArgument(ctx, __func__);
    float start, duration;
    if (particle && jsCheckFiniteFloat(ctx, 1, __func__, &start) && jsCheckFiniteFloat(ctx, 2, __func__, &duration)) {
        setParticleTime(particle, start, duration);
    }
    return 0;
}

// Calls set with the particle and a vector.
static duk_ret_t setParticleVector(duk_context *ctx, const char *function, void (*set)(Particle *, ParticleVector))
{
    Particle *particle = particleArgument(ctx, function);
    ParticleVector vector;
    if (particle && vectorArgument(ctx, 1, function, &vector)) {
        set(particle, vector);
    }
    return 0;
}

static duk_ret_t duk_setParticlePosition(duk_context *ctx)
{
    return setParticleVector(ctx, __func__, setParticlePosition);
}

static duk_ret_t duk_setParticleScale(duk_context *ctx)
{
    return setParticleVector(ctx, __func__, setParticleScale);
}

static duk_ret_t duk_setParticleAngle(duk_context *ctx)
{
    return setParticleVector(ctx, __func__, setParticleAngle);
}

static duk_ret_t duk_setParticlePivot(duk_context *ctx)
{
    return setParticleVector(ctx, __func__, setParticlePivot);
}

// Calls set with the particle and two vectors (start, end).
static duk_ret_t setParticleRange(duk_context *ctx, const char *function,
                                  void (*set)(Particle *, ParticleVector, ParticleVector))
{
    Particle *particle = particleArgument(ctx, function);
    ParticleVector start, end;
    if (particle && vectorArgument(ctx, 1, function, &start) && vectorArgument(ctx, 4, function, &end)) {
        set(particle, start, end);
    }
    return 0;
}

static duk_ret_t duk_setParticlePositionRange(duk_context *ctx)
{
    return setParticleRange(ctx, __func__, setParticlePositionRange);
}

static duk_ret_t duk_setParticleScaleRange(duk_context *ctx)
{
    return setParticleRange(ctx, __func__, setParticleScaleRange);
}

static duk_ret_t duk_setParticleAngleRange(duk_context *ctx)
{
    return setParticleRange(ctx, __func__, setParticleAngleRange);
}

static duk_ret_t duk_setParticleColor(duk_context *ctx)
{
    Particle *particle = particleArgument(ctx, __func__);
    ParticleColor color;
    if (particle && colorArgument(ctx, 1, __func__, &color)) {
        setParticleColor(particle, color);
    }
    return 0;
}

static const JsFunction PARTICLE_FUNCTIONS[] = {
    {"loadSplineContainerFromFile", duk_loadSplineContainerFromFile, 1, 0,
     "path: string (a spline file under data/)",
     "object {ptr, name}; empty {} when the file is refused",
     "Loads a container of splines (3D paths) from a file.",
     "A non-string path raises a script error (the caption shows JS ERROR). A missing or malformed file logs why and returns an empty object."},
    {"drawSplineContainer", duk_drawSplineContainer, 3, 0,
     "splines: ptr of a spline container (loadSplineContainerFromFile), begin: number, end: number",
     "nothing",
     "Draws the splines from begin to end as lines (0 … 1 of their length).",
     "A missing, released or wrong kind of spline container at argument 1 logs one refusal line and the call is ignored. A coordinate that is missing, not a number or not finite logs one refusal line and the call is ignored."},
    {"initParticleContainer", duk_initParticleContainer, DUK_VARARGS, 0,
     "none",
     "object {ptr}",
     "Creates a particle container with its defaults (no particles yet).",
     "Arguments are ignored."},
    {"initParticleContainerParticles", duk_initParticleContainerParticles, 3, 0,
     "container: ptr of a particle container (initParticleContainer), first: integer, count: integer",
     "nothing",
     "Grows the container to first + count particles and restarts those from first.",
     "A missing, released or wrong kind of particle container at argument 1 logs one refusal line and the call is ignored. first or count that is not an integer from 0 to 131072 logs one refusal line and the call is ignored."},
    {"drawParticleContainer", duk_drawParticleContainer, 1, 0,
     "container: ptr of a particle container (initParticleContainer)",
     "nothing",
     "Runs one update-and-draw pass of the container at the current demo time (calling its callbacks).",
     "A missing, released or wrong kind of particle container at argument 1 logs one refusal line and the call is ignored."},
    {"bindParticleContainerInitParticleFunction", duk_bindParticleContainerInitParticleFunction, 2, 0,
     "container: ptr of a particle container (initParticleContainer), function: string (the name of a global script function)",
     "nothing",
     "Names the global function(container, particle) called when a particle restarts.",
     "A missing, released or wrong kind of particle container at argument 1 logs one refusal line and the call is ignored. An empty or non-string name logs one refusal line and the call is ignored. A callback that throws logs \"Call failure!\" and shows JS ERROR."},
    {"bindParticleContainerUpdateParticleFunction", duk_bindParticleContainerUpdateParticleFunction, 2, 0,
     "container: ptr of a particle container (initParticleContainer), function: string (the name of a global script function)",
     "nothing",
     "Names the global function(container, particle) called for every live particle each pass.",
     "A missing, released or wrong kind of particle container at argument 1 logs one refusal line and the call is ignored. An empty or non-string name logs one refusal line and the call is ignored. A callback that throws logs \"Call failure!\" and shows JS ERROR."},
    {"bindParticleContainerUpdateParticleContainerFunction", duk_bindParticleContainerUpdateParticleContainerFunction,
     2, 0,
     "container: ptr of a particle container (initParticleContainer), function: string (the name of a global script function)",
     "nothing",
     "Names the global function(container) called once per pass.",
     "A missing, released or wrong kind of particle container at argument 1 logs one refusal line and the call is ignored. An empty or non-string name logs one refusal line and the call is ignored. A callback that throws logs \"Call failure!\" and shows JS ERROR."},
    {"setParticleContainerPerspective3d", duk_setParticleContainerPerspective3d, 2, 0,
     "container: ptr of a particle container (initParticleContainer), flag: integer",
     "nothing",
     "Draws in the current 3D view (nonzero) or on the 2D screen (0).",
     "A missing, released or wrong kind of particle container at argument 1 logs one refusal line and the call is ignored. A non-number flag reads as 0."},
    {"setParticleContainerDefaultTextureList", duk_setParticleContainerDefaultTextureList, 2, 0,
     "container: ptr of a particle container (initParticleContainer), textures: array of texture ptrs",
     "nothing",
     "Sets the textures restarted particles pick from (no array: points).",
     "A missing, released or wrong kind of particle container at argument 1 logs one refusal line and the call is ignored. More than 1024 textures log a line and the call is ignored; an element that is not a texture logs a line and is skipped."},
    {"setParticleContainerTime", duk_setParticleContainerTime, 3, 0,
     "container: ptr of a particle container (initParticleContainer), start: number, length: number",
     "nothing",
     "Sets the container's life window in seconds (length < 0: unlimited).",
     "A missing, released or wrong kind of particle container at argument 1 logs one refusal line and the call is ignored. A coordinate that is missing, not a number or not finite logs one refusal line and the call is ignored."},
    {"setParticleContainerParticleDurationRange", duk_setParticleContainerParticleDurationRange, 3, 0,
     "container: ptr of a particle container (initParticleContainer), min: number, max: number",
     "nothing",
     "Sets the range of particle lifetimes in seconds.",
     "A missing, released or wrong kind of particle container at argument 1 logs one refusal line and the call is ignored. A coordinate that is missing, not a number or not finite logs one refusal line and the call is ignored."},
    {"setParticleContainerParticleFadeTimeRange", duk_setParticleContainerParticleFadeTimeRange, 3, 0,
     "container: ptr of a particle container (initParticleContainer), fadeIn: number, fadeOut: number",
     "nothing",
     "Sets the fade-in and fade-out seconds.",
     "A missing, released or wrong kind of particle container at argument 1 logs one refusal line and the call is ignored. A coordinate that is missing, not a number or not finite logs one refusal line and the call is ignored."},
    {"setParticleContainerParticleInitDelay", duk_setParticleContainerParticleInitDelay, 2, 0,
     "container: ptr of a particle container (initParticleContainer), seconds: number",
     "nothing",
     "Sets the minimum seconds between two emission passes.",
     "A missing, released or wrong kind of particle container at argument 1 logs one refusal line and the call is ignored. A value that is missing, not a number or not finite logs one refusal line and the call is ignored."},
    {"setParticleContainerParticleInitCountMax", duk_setParticleContainerParticleInitCountMax, 2, 0,
     "container: ptr of a particle container (initParticleContainer), n: integer -1 … 131072",
     "nothing",
     "Limits the restarts per pass to n + 1 (-1: no limit).",
     "A missing, released or wrong kind of particle container at argument 1 logs one refusal line and the call is ignored. n outside -1 … 131072 or not a number logs one refusal line and the call is ignored."},
    {"setParticleContainerPosition", duk_setParticleContainerPosition, 4, 0,
     "container: ptr of a particle container (initParticleContainer), x: number, y: number, z: number",
     "nothing",
     "Sets the emitter position.",
     "A missing, released or wrong kind of particle container at argument 1 logs one refusal line and the call is ignored. A coordinate that is missing, not a number or not finite logs one refusal line and the call is ignored."},
    {"setParticleContainerParticlePivot", duk_setParticleContainerParticlePivot, 4, 0,
     "container: ptr of a particle container (initParticleContainer), x: number, y: number, z: number",
     "nothing",
     "Sets the pivot given to restarted particles.",
     "A missing, released or wrong kind of particle container at argument 1 logs one refusal line and the call is ignored. A coordinate that is missing, not a number or not finite logs one refusal line and the call is ignored."},
    {"setParticleContainerDirection", duk_setParticleContainerDirection, 4, 0,
     "container: ptr of a particle container (initParticleContainer), x: number, y: number, z: number",
     "nothing",
     "Stores a direction (nothing reads it yet).",
     "A missing, released or wrong kind of particle container at argument 1 logs one refusal line and the call is ignored. A coordinate that is missing, not a number or not finite logs one refusal line and the call is ignored."},
    {"setParticleContainerPositionRange", duk_setParticleContainerPositionRange, 7, 0,
     "container: ptr of a particle container (initParticleContainer), minX, minY, minZ, maxX, maxY, maxZ: numbers",
     "nothing",
     "Sets the range of the random end offset of restarted particles' positions.",
     "A missing, released or wrong kind of particle container at argument 1 logs one refusal line and the call is ignored. A coordinate that is missing, not a number or not finite logs one refusal line and the call is ignored."},
    {"setParticleContainerParticleScaleRange", duk_setParticleContainerParticleScaleRange, 7, 0,
     "container: ptr of a particle container (initParticleContainer), minX, minY, minZ, maxX, maxY, maxZ: numbers",
     "nothing",
     "Sets the start scale and the range of the random scale increase.",
     "A missing, released or wrong kind of particle container at argument 1 logs one refusal line and the call is ignored. A coordinate that is missing, not a number or not finite logs one refusal line and the call is ignored."},
    {"setParticleContainerParticleAngleRange", duk_setParticleContainerParticleAngleRange, 7, 0,
     "container: ptr of a particle container (initParticleContainer), minX, minY, minZ, maxX, maxY, maxZ: numbers",
     "nothing",
     "Sets the start angle and the range of the random angle increase (degrees).",
     "A missing, released or wrong kind of particle container at argument 1 logs one refusal line and the call is ignored. A coordinate that is missing, not a number or not finite logs one refusal line and the call is ignored."},
    {"setParticleContainerParticleColor", duk_setParticleContainerParticleColor, 5, 0,
     "container: ptr of a particle container (initParticleContainer), r: number, g: number, b: number, a: number",
     "nothing",
     "Sets the colour given to restarted particles.",
     "A missing, released or wrong kind of particle container at argument 1 logs one refusal line and the call is ignored. A component that is missing, not a number or not finite logs one refusal line and the call is ignored."},
    {"setParticleTexture", duk_setParticleTexture, 2, 0,
     "particle: ptr of the particle given to a callback, texture: ptr of a texture",
     "nothing",
     "Sets the particle's quad texture.",
     "A missing, released or wrong kind of particle at argument 1 logs one refusal line and the call is ignored. A texture that is not a live texture is refused the same way."},
    {"setParticleActive", duk_setParticleActive, 2, 0,
     "particle: ptr of the particle given to a callback, state: integer (0 restarted, 1 live, -1 off)",
     "nothing",
     "Sets the particle's state.",
     "A missing, released or wrong kind of particle at argument 1 logs one refusal line and the call is ignored. A state outside -1 … 1 or not a number logs one refusal line and the call is ignored."},
    {"setParticleTime", duk_setParticleTime, 3, 0,
     "particle: ptr of the particle given to a callback, start: number, duration: number",
     "nothing",
     "Sets the particle's start time and lifetime in seconds.",
     "A missing, released or wrong kind of particle at argument 1 logs one refusal line and the call is ignored. A value that is missing, not a number or not finite logs one refusal line and the call is ignored."},
    {"setParticlePosition", duk_setParticlePosition, 4, 0,
     "particle: ptr of the particle given to a callback, x: number, y: number, z: number",
     "nothing",
     "Sets the current position (drawn in this pass when set from the update callback).",
     "A missing, released or wrong kind of particle at argument 1 logs one refusal line and the call is ignored. A coordinate that is missing, not a number or not finite logs one refusal line and the call is ignored."},
    {"setParticleScale", duk_setParticleScale, 4, 0,
     "particle: ptr of the particle given to a callback, x: number, y: number, z: number",
     "nothing",
     "Sets the current scale.",
     "A missing, released or wrong kind of particle at argument 1 logs one refusal line and the call is ignored. A coordinate that is missing, not a number or not finite logs one refusal line and the call is ignored."},
    {"setParticleAngle", duk_setParticleAngle, 4, 0,
     "particle: ptr of the particle given to a callback, x: number, y: number, z: number",
     "nothing",
     "Sets the current angle (degrees).",
     "A missing, released or wrong kind of particle at argument 1 logs one refusal line and the call is ignored. A coordinate that is missing, not a number or not finite logs one refusal line and the call is ignored."},
    {"setParticlePivot", duk_setParticlePivot, 4, 0,
     "particle: ptr of the particle given to a callback, x: number, y: number, z: number",
     "nothing",
     "Sets the pivot of the quad.",
     "A missing, released or wrong kind of particle at argument 1 logs one refusal line and the call is ignored. A coordinate that is missing, not a number or not finite logs one refusal line and the call is ignored."},
    {"setParticlePositionRange", duk_setParticlePositionRange, 7, 0,
     "particle: ptr of the particle given to a callback, startX, startY, startZ, endX, endY, endZ: numbers",
     "nothing",
     "Sets the start and end position.",
     "A missing, released or wrong kind of particle at argument 1 logs one refusal line and the call is ignored. A coordinate that is missing, not a number or not finite logs one refusal line and the call is ignored."},
    {"setParticleScaleRange", duk_setParticleScaleRange, 7, 0,
     "particle: ptr of the particle given to a callback, startX, startY, startZ, endX, endY, endZ: numbers",
     "nothing",
     "Sets the start and end scale.",
     "A missing, released or wrong kind of particle at argument 1 logs one refusal line and the call is ignored. A coordinate that is missing, not a number or not finite logs one refusal line and the call is ignored."},
    {"setParticleAngleRange", duk_setParticleAngleRange, 7, 0,
     "particle: ptr of the particle given to a callback, startX, startY, startZ, endX, endY, endZ: numbers",
     "nothing",
     "Sets the start and end angle (degrees).",
     "A missing, released or wrong kind of particle at argument 1 logs one refusal line and the call is ignored. A coordinate that is missing, not a number or not finite logs one refusal line and the call is ignored."},
    {"setParticleColor", duk_setParticleColor, 5, 0,
     "particle: ptr of the particle given to a callback, r: number, g: number, b: number, a: number",
     "nothing",
     "Sets the particle's colour.",
     "A missing, released or wrong kind of particle at argument 1 logs one refusal line and the call is ignored. A component that is missing, not a number or not finite logs one refusal line and the call is ignored."},
};
static_assert(sizeof(PARTICLE_FUNCTIONS) / sizeof(PARTICLE_FUNCTIONS[0]) == 33,
              "every spline and particle function is in the table");

void bindingsParticlesRegister(duk_context *ctx)
{
    jsRegisterFunctions(ctx, PARTICLE_FUNCTIONS);
}
