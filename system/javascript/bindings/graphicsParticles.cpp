// Script functions of the spline containers and the particle systems, and the trampolines
// through which particle systems call script functions back.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "system/debug/debug.h"
#include "system/graphics/particle/particle.h"
#include "system/graphics/texture.h"
#include "system/javascript/bindings/graphics.h"
#include "system/javascript/bindings/scriptKinds.h"
#include "system/math/splines/spline.h"


// The textures of a texture array, in a buffer on the value stack (freed with the call).
struct TextureList {
    // Null when the script passed no array; otherwise it points into the value stack buffer, so
    // the pointer must not be kept past the call.
    Texture **textures;
    // Entries in use, packed from the front. It can be smaller than the script array's length,
    // because elements that are not live textures leave no gap.
    uint32_t count;
};

// An array of texture ptrs (no array: none). Elements that are not live textures are skipped with
// a line; the textures are looked up after every element was read, so that an element getter
// cannot release one that was taken before.
struct TextureListArgument : JsKindBase {
    static constexpr bool RUNS_SCRIPT = true;  // element getters
    // The refusal text spells the limit out as a number while read() tests PARTICLE_TEXTURES_MAX,
    // so the two have to be changed together.
    static constexpr JsKind KIND = {"array of texture ptrs", "an array at {at} of more than 1024 textures", 1,
                                    KIND_GENERAL, true, 0, 0, "[]"};
    // Works in two passes: the first turns every element into a handle, the second looks the
    // handles up and packs the live textures. Three elements whose second is no live texture give
    // textures {first, third}, count 2 and one logged "2/3" line. Only an array that is too long
    // returns false; bad elements still return true with a shorter list.
    static bool read(duk_context *ctx, duk_idx_t index, const char *function, TextureList *value)
    {
        *value = {nullptr, 0};
        // A missing argument, null, a number or a typed array all end here, so they clear the
        // texture list instead of being refused.
        if (!duk_is_array(ctx, index)) {
            return true;  // no textures: points
        }
        duk_size_t length = duk_get_length(ctx, index);
        // Tested before the buffer is made, so an array with a huge length costs neither memory
        // nor a long loop.
        if (length > PARTICLE_TEXTURES_MAX) {
            debugLog(LOG_ERROR, "%s: %lu textures refused, at most %u, call ignored!", jsScriptName(function),
                     (unsigned long)length, PARTICLE_TEXTURES_MAX);
            return false;
        }
        // The extra slot keeps the size above zero for an empty array. The push raises the stack
        // top, so index has to be an absolute (non-negative) one; a negative index would now name
        // another value.
        Handle *handles = (Handle *)duk_push_fixed_buffer(ctx, (length + 1) * sizeof(Handle));
        // Runs to the length read at the start. If a getter shortens the array meanwhile, the
        // missing elements read as undefined and become handle 0.
        for (duk_size_t i = 0; i < length; i++) {
            duk_get_prop_index(ctx, index, (duk_uarridx_t)i);
            // A script's pointer value carries the bits of a handle, not an address. It is cast
            // back and looked up in the second pass, and must not be dereferenced. Any other type
            // becomes 0.
            handles[i] = duk_is_pointer(ctx, -1) ? (Handle)duk_get_pointer(ctx, -1) : 0;
            // Popped in each round, so the stack use stays the same however long the array is and
            // the buffer is back on top.
            duk_pop(ctx);
        }
        // NOTE: the handles' buffer is reused for the textures: a pointer is as wide as a handle.
        static_assert(sizeof(Handle) == sizeof(Texture *), "a handle slot holds a texture pointer");
        // Packing in place works because count is never above i: a slot is overwritten only after
        // its handle was read. With one element skipped, the handle of slot 2 is read before its
        // texture goes into slot 1.
        value->textures = (Texture **)handles;
        for (duk_size_t i = 0; i < length; i++) {
            // The kind is part of the lookup, so the handle of some other object, such as a
            // particle, does not pass as a texture.
            Texture *texture = handleGet<Texture>(handles[i], KIND_TEXTURE);
            if (texture) {
                value->textures[value->count++] = texture;
            } else {
                debugLog(LOG_ERROR, "%d/%d texture pointer is not valid. Are you passing texture pointer correctly?",
                         (int)i + 1, (int)length);
            }
        }
        return true;
    }
};

// ---- Trampolines ----

// Pushes a callback argument: a new object whose ptr is handle.
static void pushCallbackObject(duk_context *ctx, Handle handle)
{
    // Leaves exactly one value on the stack, which the argument counts given to duk_pcall rely on.
    duk_push_object(ctx);
    jsPutHandle(ctx, handle);
}

// Logs a failed callback with the error value on top of the stack: the quoted message, then where
// the script threw it.
static void reportCallFailure(duk_context *ctx, const ParticleContainer *container, const char *name)
{
    // Both helpers read the error from the top of the stack, so this has to run before the caller
    // pops it. The string is held in a local because its characters are used in the log call
    // below.
    std::string place = jsErrorPlace(ctx, -1);
    // The container is named by its handle, the same value the script sees as ptr. When no place
    // is known, both the " at " and the place are empty and the line ends after the quoted
    // message.
    debugLog(LOG_ERROR, "Call failure! particleContainer:'" LOG_POINTER "', jsFunction:'%s', error:'%s'%s%s",
             (uintptr_t)container->handle, name, jsErrorMessage(ctx, -1).c_str(), place.empty() ? "" : " at ",
             place.c_str());
}

// Calls the global script function name with the container and the particle.
static void particleCallback(ParticleContainer *container, Particle *particle, const char *name)
{
    // Without a script context or a bound name there is nothing to call, and the particle pass
    // goes on as if no callback were set.
    duk_context *ctx = jsGetContext();
    if (!ctx || !name) {
        return;
    }
    // Handles are made on the first callback, so particles that no script function sees need none.
    // The handle is then kept in the particle, and later callbacks reuse it instead of creating
    // another.
    if (!particle->handle) {
        particle->handle = handleCreate(KIND_PARTICLE, particle);
    }
    // The function is looked up by name on each call, so a script may define or replace it after
    // binding. A name with no global gives undefined, and the call below then fails and is
    // reported like a thrown error.
    duk_get_global_string(ctx, name);
    pushCallbackObject(ctx, container->handle);
    pushCallbackObject(ctx, particle->handle);
    // A protected call, so a throwing script function does not unwind through the particle code
    // that called the trampoline. It takes the function and its two arguments off the stack and
    // leaves one value: the result or the error.
    if (duk_pcall(ctx, 2) != DUK_EXEC_SUCCESS) {
        // NOTE: the particle is not named, so that one failing callback is one message, counted as it repeats.
        reportCallFailure(ctx, container, name);
        jsFlagError();
    }
    // Drops the result or the error, whichever is there. Without it each particle would leave a
    // value on the stack in each pass.
    duk_pop(ctx);
}

// The init slot's trampoline.
static void initParticleCallback(ParticleContainer *container, Particle *particle)
{
    // The slot's signature has no room for a name, so the name is kept in the container and read
    // here. Each slot has its own trampoline, because that is what tells which of the names to
    // use.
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
    // The same steps as in particleCallback with one argument: function and container go in, one
    // value comes out and is popped below on success and failure alike.
    duk_get_global_string(ctx, name);
    pushCallbackObject(ctx, container->handle);
    if (duk_pcall(ctx, 1) != DUK_EXEC_SUCCESS) {
        reportCallFailure(ctx, container, name);
        jsFlagError();
    }
    duk_pop(ctx);
}

// ---- Splines ----

// A spline container as a script gets it: {ptr, name}, or {} when the file was refused.
struct ScriptSplines {
    // Null when the file was refused.
    SplineContainer *container;
    // Borrowed from the script's argument, so it is usable only while the call runs; pushing it
    // makes the script's own copy.
    const char *name;
};

// A refused file still gives an object, and an object is always true in a script. Scripts
// therefore have to test ptr to see whether the load worked, unlike loadObject, which returns
// null.
static void jsPushResult(duk_context *ctx, const ScriptSplines &splines)
{
    duk_push_object(ctx);
    if (splines.container) {
        jsPutHandle(ctx, splines.container->handle);
        duk_push_string(ctx, splines.name);
        // Takes the string off the stack and stores it in the object just below it, which leaves
        // the object on top as the result.
        duk_put_prop_string(ctx, -2, "name");
    }
}

// The name is passed on even when loading fails; jsPushResult leaves it out then.
static ScriptSplines loadSplines(const char *name)
{
    return {loadSplineContainerFromFile(name), name};
}

// ---- Particle containers ----

// Pushes a particle container as scripts see it: {ptr}.
static void jsPushResult(duk_context *ctx, ParticleContainer *container)
{
    // Has no branch for null as the spline overload has: the container's handle is read untested,
    // so a container is required here.
    duk_push_object(ctx);
    jsPutHandle(ctx, container->handle);
}

// Fixes the engine function's argument at null, so that the script function takes none.
static ParticleContainer *newContainer()
{
    return initParticleContainer(nullptr);
}

// Grows the container to first + count particles and restarts those from first.
static void initParticles(ParticleContainer *container, int first, int count)
{
    // The casts lose nothing, because ParticleCount lets only 0 to PARTICLE_COUNT_MAX through.
    // With first 100 and count 50 the container grows to 150 particles, and 100 to 149 restart.
    initParticleContainerParticles(container, (uint32_t)first, (uint32_t)count);
}

// Stores a copy of a script function name in *slot.
static void keepFunctionName(char **slot, const char *name)
{
    // A copy is needed because the script's string may be collected after the call, while the
    // container uses the name in later passes.
    char *copy = strdup(name);
    engineAssert(copy);
    // The slot must hold null or a string from the heap. On the first binding it is null, and
    // freeing null does nothing.
    free(*slot);
    *slot = copy;
}

static void bindInitParticleFunction(ParticleContainer *container, const char *name)
{
    // The name is stored before the trampoline is put in the slot, so an installed trampoline
    // finds a name to call.
    keepFunctionName(&container->initParticleFunctionName, name);
    container->initParticleFunction = initParticleCallback;
}

static void bindUpdateParticleFunction(ParticleContainer *container, const char *name)
{
    // Binding again replaces the earlier name, so a container has one update function at a time;
    // the slot simply gets the same trampoline again.
    keepFunctionName(&container->updateParticleFunctionName, name);
    container->updateParticleFunction = updateParticleCallback;
}

static void bindUpdateContainerFunction(ParticleContainer *container, const char *name)
{
    // This slot takes a trampoline with a different signature, as it is called for the container
    // and not for a particle.
    keepFunctionName(&container->updateParticleContainerFunctionName, name);
    container->updateParticleContainerFunction = updateParticleContainerCallback;
}

static void setDefaultTextures(ParticleContainer *container, TextureList list)
{
    // With no array this passes null and 0, which is how a script goes back to points. The list
    // lives on the value stack, so its pointer is good only until this script call ends.
    setParticleContainerDefaultTextureList(container, list.textures, list.count);
}

using ParticleCount = IntegerIn<0, PARTICLE_COUNT_MAX>;

// Splines and particle containers: made, drawn and set.
static const JsFunction PARTICLE_FUNCTIONS[] = {
    jsFunction<loadSplines, String>("loadSplineContainerFromFile", "path (a spline file under data/)",
        "object {ptr, name}; empty {} when the file is refused", "Loads a container of splines (3D paths) from a file.",
        "A missing or malformed file logs why and returns an empty object."),
    jsFunction<drawSplineContainer, ScriptObject<SplineContainer>, Number, Number>("drawSplineContainer", "splines, begin, end",
        nullptr, "Draws the splines from begin to end as lines (0 … 1 of their length)."),
    jsFunction<newContainer>("initParticleContainer", "", "object {ptr}",
        "Creates a particle container with its defaults (no particles yet)."),
    jsFunction<initParticles, ScriptObject<ParticleContainer>, ParticleCount, ParticleCount>("initParticleContainerParticles",
        "container, first, count", nullptr, "Grows the container to first + count particles and restarts those from first."),
    jsFunction<drawParticleContainer, ScriptObject<ParticleContainer>>("drawParticleContainer", "container", nullptr,
        "Runs one update-and-draw pass of the container at the current demo time (calling its callbacks)."),
    jsFunction<bindInitParticleFunction, ScriptObject<ParticleContainer>, CallbackName>("bindParticleContainerInitParticleFunction",
        "container, function", nullptr, "Names the global function(container, particle) called when a particle restarts.",
        "A callback that throws logs \"Call failure!\" and shows JS ERROR."),
    jsFunction<bindUpdateParticleFunction, ScriptObject<ParticleContainer>, CallbackName>(
        "bindParticleContainerUpdateParticleFunction", "container, function", nullptr,
        "Names the global function(container, particle) called for every live particle each pass.",
        "A callback that throws logs \"Call failure!\" and shows JS ERROR."),
    jsFunction<bindUpdateContainerFunction, ScriptObject<ParticleContainer>, CallbackName>(
        "bindParticleContainerUpdateParticleContainerFunction", "container, function", nullptr,
        "Names the global function(container) called once per pass.",
        "A callback that throws logs \"Call failure!\" and shows JS ERROR."),
    jsFunction<setParticleContainerPerspective3d, ScriptObject<ParticleContainer>, Flag>("setParticleContainerPerspective3d",
        "container, flag", nullptr, "Draws in the current 3D view (nonzero) or on the 2D screen (0)."),
    jsFunction<setDefaultTextures, ScriptObject<ParticleContainer>, TextureListArgument>("setParticleContainerDefaultTextureList",
        "container, textures", nullptr, "Sets the textures restarted particles pick from (no array: points).",
        "An element that is not a texture logs a line and is skipped."),
    jsFunction<setParticleContainerTime, ScriptObject<ParticleContainer>, Number, Number>("setParticleContainerTime",
        "container, start, length", nullptr, "Sets the container's life window in seconds (length < 0: unlimited)."),
    jsFunction<setParticleContainerParticleDurationRange, ScriptObject<ParticleContainer>, Number, Number>(
        "setParticleContainerParticleDurationRange", "container, min, max", nullptr,
        "Sets the range of particle lifetimes in seconds."),
    jsFunction<setParticleContainerParticleFadeTimeRange, ScriptObject<ParticleContainer>, Number, Number>(
        "setParticleContainerParticleFadeTimeRange", "container, fadeIn, fadeOut", nullptr,
        "Sets the fade-in and fade-out seconds."),
    jsFunction<setParticleContainerParticleInitDelay, ScriptObject<ParticleContainer>, Number>("setParticleContainerParticleInitDelay",
        "container, seconds", nullptr, "Sets the minimum seconds between two emission passes."),
    jsFunction<setParticleContainerParticleInitCountMax, ScriptObject<ParticleContainer>, IntegerIn<-1, PARTICLE_COUNT_MAX>>(
        "setParticleContainerParticleInitCountMax", "container, n", nullptr,
        "Limits the restarts per pass to n + 1 (-1: no limit)."),
    jsFunction<setParticleContainerPosition, ScriptObject<ParticleContainer>, Vector3>("setParticleContainerPosition",
        "container, x, y, z", nullptr, "Sets the emitter position."),
    jsFunction<setParticleContainerParticlePivot, ScriptObject<ParticleContainer>, Vector3>("setParticleContainerParticlePivot",
        "container, x, y, z", nullptr, "Sets the pivot given to restarted particles."),
    jsFunction<setParticleContainerDirection, ScriptObject<ParticleContainer>, Vector3>("setParticleContainerDirection",
        "container, x, y, z", nullptr, "Stores a direction (nothing reads it yet)."),
    jsFunction<setParticleContainerPositionRange, ScriptObject<ParticleContainer>, Vector3, Vector3>(
        "setParticleContainerPositionRange", "container, minX, minY, minZ, maxX, maxY, maxZ", nullptr,
        "Sets the range of the random end offset of restarted particles' positions."),
    jsFunction<setParticleContainerParticleScaleRange, ScriptObject<ParticleContainer>, Vector3, Vector3>(
        "setParticleContainerParticleScaleRange", "container, minX, minY, minZ, maxX, maxY, maxZ", nullptr,
        "Sets the start scale and the range of the random scale increase."),
    jsFunction<setParticleContainerParticleAngleRange, ScriptObject<ParticleContainer>, Vector3, Vector3>(
        "setParticleContainerParticleAngleRange", "container, minX, minY, minZ, maxX, maxY, maxZ", nullptr,
        "Sets the start angle and the range of the random angle increase (degrees)."),
    jsFunction<setParticleContainerParticleColor, ScriptObject<ParticleContainer>, Color4>("setParticleContainerParticleColor",
        "container, r, g, b, a", nullptr, "Sets the colour given to restarted particles."),
    jsFunction<setParticleTexture, ScriptObject<Particle>, ScriptObject<Texture>>("setParticleTexture", "particle, texture",
        nullptr, "Sets the particle's quad texture."),
    jsFunction<setParticleActive, ScriptObject<Particle>, IntegerIn<-1, 1>>("setParticleActive",
        "particle, state (0 restarted, 1 live, -1 off)", nullptr, "Sets the particle's state."),
    jsFunction<setParticleTime, ScriptObject<Particle>, Number, Number>("setParticleTime", "particle, start, duration",
        nullptr, "Sets the particle's start time and lifetime in seconds."),
    jsFunction<setParticlePosition, ScriptObject<Particle>, Vector3>("setParticlePosition", "particle, x, y, z", nullptr,
        "Sets the current position (drawn in this pass when set from the update callback)."),
    jsFunction<setParticleScale, ScriptObject<Particle>, Vector3>("setParticleScale", "particle, x, y, z", nullptr,
        "Sets the current scale."),
    jsFunction<setParticleAngle, ScriptObject<Particle>, Vector3>("setParticleAngle", "particle, x, y, z", nullptr,
        "Sets the current angle (degrees)."),
    jsFunction<setParticlePivot, ScriptObject<Particle>, Vector3>("setParticlePivot", "particle, x, y, z", nullptr,
        "Sets the pivot of the quad."),
    jsFunction<setParticlePositionRange, ScriptObject<Particle>, Vector3, Vector3>("setParticlePositionRange",
        "particle, startX, startY, startZ, endX, endY, endZ", nullptr, "Sets the start and end position."),
    jsFunction<setParticleScaleRange, ScriptObject<Particle>, Vector3, Vector3>("setParticleScaleRange",
        "particle, startX, startY, startZ, endX, endY, endZ", nullptr, "Sets the start and end scale."),
    jsFunction<setParticleAngleRange, ScriptObject<Particle>, Vector3, Vector3>("setParticleAngleRange",
        "particle, startX, startY, startZ, endX, endY, endZ", nullptr, "Sets the start and end angle (degrees)."),
    jsFunction<setParticleColor, ScriptObject<Particle>, Color4>("setParticleColor", "particle, r, g, b, a", nullptr,
        "Sets the particle's colour."),
};
// Two entries are for splines, 20 for containers and 11 for particles. Adding or removing one
// breaks the build until the number is changed too, so an entry cannot get lost unnoticed in an
// edit.
static_assert(sizeof(PARTICLE_FUNCTIONS) / sizeof(PARTICLE_FUNCTIONS[0]) == 33,
              "every spline and particle function is in the table");

void bindingsParticlesRegister(duk_context *ctx)
{
    // A new function needs an entry in the table and a new count in the assertion above, but no
    // change here.
    jsRegisterFunctions(ctx, PARTICLE_FUNCTIONS);
}
