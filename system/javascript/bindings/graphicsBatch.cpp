// Script functions that draw many textured quads of one texture in one call.
#include "system/graphics/texture.h"
#include "system/javascript/bindings/graphics.h"
#include "system/javascript/bindings/scriptKinds.h"

constexpr int MAX_BATCH_QUADS = JS_MAX_COUNT / 4;  // quads of one batch: at most JS_MAX_COUNT vertices
constexpr duk_idx_t BATCH_COUNT_ARGUMENT = 1;      // the quad count the arrays are sized by

// An array of PER_QUAD numbers per quad (a Float32Array, Float64Array or array), as many quads as
// the count argument says, read into a buffer on the value stack (freed with the call, even when
// an element getter throws). IS_OPTIONAL: null or missing gives null (the texture's own values).
template <int PER_QUAD, bool IS_OPTIONAL, const char *TEXT>
struct QuadValues : JsKindBase {
    static constexpr bool RUNS_SCRIPT = true;  // element getters
    static constexpr JsKind KIND = {
        TEXT, "an array at {at} that is not a Float32Array, Float64Array or array of count times its values per quad",
        1, KIND_GENERAL, IS_OPTIONAL, 0, 0, "[]"};
    static bool read(duk_context *ctx, duk_idx_t index, const char *function, const float **value)
    {
        *value = nullptr;
        if (IS_OPTIONAL && jsArgumentAbsent(ctx, index)) {
            return true;
        }
        size_t count = (size_t)jsGetInt(ctx, BATCH_COUNT_ARGUMENT) * PER_QUAD;
        float *values = (float *)duk_push_fixed_buffer(ctx, (count ? count : 1) * sizeof(float));
        *value = values;
        return jsCheckFloats(ctx, index, function, count, values);
    }
};

static constexpr char POSITIONS_TEXT[] = "x, y, z per quad";
static constexpr char SIZES_TEXT[] = "width, height per quad";
static constexpr char ANGLES_TEXT[] = "degrees about z per quad";
static constexpr char COLOURS_TEXT[] = "r, g, b, a per quad";

// Draws the quads; the arrays were read before any GL work, so a getter that ran script code
// changed no state the draw relies on.
static void drawBatch(Texture *texture, int count, const float *positions, const float *sizes, const float *angles,
                      const float *colours)
{
    TextureBatch batch = {count, positions, sizes, angles, colours};
    drawTextureBatch(texture, &batch);
}

static const JsFunction BATCH_FUNCTIONS[] = {
    jsFunction<drawBatch, ScriptObject<Texture>, IntegerIn<0, MAX_BATCH_QUADS>, QuadValues<3, false, POSITIONS_TEXT>,
               QuadValues<2, true, SIZES_TEXT>, QuadValues<1, true, ANGLES_TEXT>, QuadValues<4, true, COLOURS_TEXT>>(
        "drawTextureBatch",
        "texture, count, positions, sizes, angles, colours (each a Float32Array, Float64Array or array; null or "
        "missing optional ones use the texture's own values)",
        nullptr,
        "Draws count quads of the texture in one call, each as drawTexture would with the texture's position, drawn "
        "size and angle about z set to the quad's (pivot, scale, centring, texture coordinates, blending and canvas "
        "apply; z is kept 0 on the 2D canvas); a colour array tints each quad and leaves the current colour as it was.",
        "Non-number elements of a plain array read as NaN."),
};

void bindingsBatchRegister(duk_context *ctx)
{
    jsRegisterFunctions(ctx, BATCH_FUNCTIONS);
}
