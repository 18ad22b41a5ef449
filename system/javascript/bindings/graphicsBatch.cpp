// Script functions that draw many textured quads of one texture in one call.
#include "system/debug/debug.h"
#include "system/graphics/texture.h"
#include "system/javascript/bindings/graphics.h"
#include "system/javascript/javascript.h"

constexpr int MAX_BATCH_QUADS = JS_MAX_COUNT / 4;  // quads of one batch: at most JS_MAX_COUNT vertices

// The arrays of a batch and the values per quad each one gives.
struct BatchArray {
    duk_idx_t index;  // argument
    int perQuad;      // values per quad
    bool optional;    // null or missing: the texture's own value
};

static const BatchArray BATCH_ARRAYS[] = {{2, 3, false}, {3, 2, true}, {4, 1, true}, {5, 4, true}};
static_assert(sizeof(BATCH_ARRAYS) / sizeof(BATCH_ARRAYS[0]) == 4, "positions, sizes, angles, colours");

// Reads the batch's arrays into one buffer on the value stack (freed with the call, even when an
// element getter throws); null after logging a refusal. values[k] receives array k, or null.
static float *readBatchArrays(duk_context *ctx, const char *function, int count, const float *values[4])
{
    size_t total = 0;
    for (const BatchArray &array : BATCH_ARRAYS) {
        total += (size_t)count * array.perQuad;
    }
    float *buffer = (float *)duk_push_fixed_buffer(ctx, total * sizeof(float));
    float *at = buffer;
    for (int k = 0; k < 4; k++) {
        const BatchArray &array = BATCH_ARRAYS[k];
        values[k] = nullptr;
        if (array.optional && jsArgumentAbsent(ctx, array.index)) {
            continue;
        }
        if (!jsCheckFloats(ctx, array.index, function, (size_t)count * array.perQuad, at)) {
            return nullptr;
        }
        values[k] = at;
        at += (size_t)count * array.perQuad;
    }
    return buffer;
}

static duk_ret_t duk_drawTextureBatch(duk_context *ctx)
{
    Texture *texture = jsCheckObject<Texture>(ctx, 0, KIND_TEXTURE, __func__);
    int count = 0;
    if (!texture || !jsCheckInteger(ctx, 1, __func__, 0, MAX_BATCH_QUADS, &count)) {
        return 0;
    }
    const float *values[4];
    if (!readBatchArrays(ctx, __func__, count, values)) {
        return 0;
    }
    // NOTE: the arrays were read before any GL work, so a getter that ran script code changed no state we rely on.
    texture = jsCheckObject<Texture>(ctx, 0, KIND_TEXTURE, __func__);
    if (!texture) {
        return 0;
    }
    TextureBatch batch = {count, values[0], values[1], values[2], values[3]};
    drawTextureBatch(texture, &batch);
    return 0;
}

static const JsFunction BATCH_FUNCTIONS[] = {
    {"drawTextureBatch", duk_drawTextureBatch, DUK_VARARGS, 1,
     "texture: ptr of a texture (imageLoadImage), count: integer 0 … 262144, positions: x, y, z per quad, "
     "sizes?: width, height per quad, angles?: degrees about z per quad, colours?: r, g, b, a per quad "
     "(each a Float32Array, Float64Array or array; null or missing optional ones use the texture's own values)",
     "nothing",
     "Draws count quads of the texture in one call, each as drawTexture would with the texture's position, drawn "
     "size and angle about z set to the quad's (pivot, scale, centring, texture coordinates, blending and canvas "
     "apply; z is kept 0 on the 2D canvas); a colour array tints each quad and leaves the current colour as it was.",
     "A missing, released or wrong kind of texture at argument 1, a count outside 0 … 262144, or an array that is "
     "not a Float32Array, Float64Array or array of at least count times its values per quad logs one refusal line "
     "and nothing is drawn. Non-number elements of a plain array read as NaN."},
};

void bindingsBatchRegister(duk_context *ctx)
{
    jsRegisterFunctions(ctx, BATCH_FUNCTIONS);
}
