// Script functions of the spline containers and the particle systems, and the trampolines
// through which particle systems call script functions back.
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
#include "system/ui/window/window.h"

// Returns the live texture a script value points to, or null.
static Texture *textureValue(duk_context *ctx, duk_idx_t index)
{
    return duk_is_pointer(ctx, index) ? handleGet<Texture>((Handle)duk_get_pointer(ctx, index), HANDLE_KIND_TEXTURE)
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
        particle->handle = handleCreate(HANDLE_KIND_PARTICLE, particle);
    }
    duk_get_global_string(ctx, name);
    pushCallbackObject(ctx, container->handle);
    pushCallbackObject(ctx, particle->handle);
    int failed = duk_pcall(ctx, 2) != DUK_EXEC_SUCCESS;
    // What the callback drew is settled before the pass goes on with its own state.
    textureFlushState();
    if (failed) {
        windowSetTitle("JS ERROR");
        debugLog(LOG_ERROR, "Call failure! particleContainer:'%p', particle:'%p', jsFunction:'%s', error:'%s'",
                 (void *)container->handle, (void *)particle->handle, name, duk_safe_to_string(ctx, -1));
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
    int failed = duk_pcall(ctx, 1) != DUK_EXEC_SUCCESS;
    textureFlushState();
    if (failed) {
        windowSetTitle("JS ERROR");
        debugLog(LOG_ERROR, "Call failure! particleContainer:'%p', jsFunction:'%s', error:'%s'",
                 (void *)container->handle, name, duk_safe_to_string(ctx, -1));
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
    SplineContainer *container = jsCheckObject<SplineContainer>(ctx, 0, HANDLE_KIND_SPLINE_CONTAINER, __func__);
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
    return jsCheckObject<ParticleContainer>(ctx, 0, HANDLE_KIND_PARTICLE_CONTAINER, function);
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
    return jsCheckObject<Particle>(ctx, 0, HANDLE_KIND_PARTICLE, function);
}

static duk_ret_t duk_setParticleTexture(duk_context *ctx)
{
    Particle *particle = particleArgument(ctx, __func__);
    Texture *texture = particle ? jsCheckObject<Texture>(ctx, 1, HANDLE_KIND_TEXTURE, __func__) : nullptr;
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
    {"loadSplineContainerFromFile", duk_loadSplineContainerFromFile, 1},
    {"drawSplineContainer", duk_drawSplineContainer, 3},
    {"initParticleContainer", duk_initParticleContainer, DUK_VARARGS},
    {"initParticleContainerParticles", duk_initParticleContainerParticles, 3},
    {"drawParticleContainer", duk_drawParticleContainer, 1},
    {"bindParticleContainerInitParticleFunction", duk_bindParticleContainerInitParticleFunction, 2},
    {"bindParticleContainerUpdateParticleFunction", duk_bindParticleContainerUpdateParticleFunction, 2},
    {"bindParticleContainerUpdateParticleContainerFunction", duk_bindParticleContainerUpdateParticleContainerFunction,
     2},
    {"setParticleContainerPerspective3d", duk_setParticleContainerPerspective3d, 2},
    {"setParticleContainerDefaultTextureList", duk_setParticleContainerDefaultTextureList, 2},
    {"setParticleContainerTime", duk_setParticleContainerTime, 3},
    {"setParticleContainerParticleDurationRange", duk_setParticleContainerParticleDurationRange, 3},
    {"setParticleContainerParticleFadeTimeRange", duk_setParticleContainerParticleFadeTimeRange, 3},
    {"setParticleContainerParticleInitDelay", duk_setParticleContainerParticleInitDelay, 2},
    {"setParticleContainerParticleInitCountMax", duk_setParticleContainerParticleInitCountMax, 2},
    {"setParticleContainerPosition", duk_setParticleContainerPosition, 4},
    {"setParticleContainerParticlePivot", duk_setParticleContainerParticlePivot, 4},
    {"setParticleContainerDirection", duk_setParticleContainerDirection, 4},
    {"setParticleContainerPositionRange", duk_setParticleContainerPositionRange, 7},
    {"setParticleContainerParticleScaleRange", duk_setParticleContainerParticleScaleRange, 7},
    {"setParticleContainerParticleAngleRange", duk_setParticleContainerParticleAngleRange, 7},
    {"setParticleContainerParticleColor", duk_setParticleContainerParticleColor, 5},
    {"setParticleTexture", duk_setParticleTexture, 2},
    {"setParticleActive", duk_setParticleActive, 2},
    {"setParticleTime", duk_setParticleTime, 3},
    {"setParticlePosition", duk_setParticlePosition, 4},
    {"setParticleScale", duk_setParticleScale, 4},
    {"setParticleAngle", duk_setParticleAngle, 4},
    {"setParticlePivot", duk_setParticlePivot, 4},
    {"setParticlePositionRange", duk_setParticlePositionRange, 7},
    {"setParticleScaleRange", duk_setParticleScaleRange, 7},
    {"setParticleAngleRange", duk_setParticleAngleRange, 7},
    {"setParticleColor", duk_setParticleColor, 5},
};
static_assert(sizeof(PARTICLE_FUNCTIONS) / sizeof(PARTICLE_FUNCTIONS[0]) == 33,
              "every spline and particle function is in the table");

void bindingsParticlesRegister(duk_context *ctx)
{
    jsRegisterFunctions(ctx, PARTICLE_FUNCTIONS);
}
