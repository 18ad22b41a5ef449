/*
 * Brackets a pixel transfer: pixelStateBegin reads each GL value into the caller's PixelState and
 * then sets its default, and pixelStateEnd writes the saved values back. A parameter's index in
 * its table is also its index in the saved array, so both calls walk the same tables with the same
 * platform tests. Each End needs the PixelState filled by its own Begin, on the same GL context.
 * Nothing is kept here between calls, so pairs may nest when each has its own PixelState.
 */
#include "system/graphics/pixelStore.h"

#include "system/extensions/gl/extensions.h"

// Pixel-store parameters with their defaults; alignment 1 reads and writes rows of any width.
struct StoreParameter {
    GLenum name;
    GLint value;
};

static const StoreParameter STORE_PARAMETERS[] = {
    {GL_PACK_SWAP_BYTES, GL_FALSE},   {GL_PACK_LSB_FIRST, GL_FALSE},   {GL_PACK_ROW_LENGTH, 0},
    {GL_PACK_SKIP_ROWS, 0},           {GL_PACK_SKIP_PIXELS, 0},        {GL_PACK_ALIGNMENT, 1},
    {GL_UNPACK_SWAP_BYTES, GL_FALSE}, {GL_UNPACK_LSB_FIRST, GL_FALSE}, {GL_UNPACK_ROW_LENGTH, 0},
    {GL_UNPACK_SKIP_ROWS, 0},         {GL_UNPACK_SKIP_PIXELS, 0},      {GL_UNPACK_ALIGNMENT, 1},
};
// The table has 12 entries for the 16 places of PixelState::store; the last four places stay
// unwritten.
constexpr int STORE_PARAMETER_COUNT = sizeof(STORE_PARAMETERS) / sizeof(STORE_PARAMETERS[0]);
static_assert(STORE_PARAMETER_COUNT <= PIXEL_STORE_VALUES, "every pixel-store parameter has a place");

// Pixel-transfer parameters that change the colours of a transfer, with their defaults.
struct TransferParameter {
    GLenum name;
    GLfloat value;
};

static const TransferParameter TRANSFER_PARAMETERS[] = {
    {GL_RED_SCALE, 1},  {GL_GREEN_SCALE, 1}, {GL_BLUE_SCALE, 1}, {GL_ALPHA_SCALE, 1}, {GL_RED_BIAS, 0},
    {GL_GREEN_BIAS, 0}, {GL_BLUE_BIAS, 0},   {GL_ALPHA_BIAS, 0}, {GL_DEPTH_SCALE, 1},
};
// The transfer loops run to PIXEL_TRANSFER_VALUES, not to the table's own length, so the sizes
// must be equal and not merely fit.
static_assert(sizeof(TRANSFER_PARAMETERS) / sizeof(TRANSFER_PARAMETERS[0]) == PIXEL_TRANSFER_VALUES,
              "every pixel-transfer parameter has a place");

// Returns 1 when the platform's GL has pixel-store parameter i: WebGL 1 has only the alignments
// and no pixel transfer at all.
static int hasStoreParameter(int i)
{
    GLenum name = STORE_PARAMETERS[i].name;
    return !openGlIsWebGl() || name == GL_PACK_ALIGNMENT || name == GL_UNPACK_ALIGNMENT;
}

void pixelStateBegin(PixelState *saved)
{
    for (int i = 0; i < STORE_PARAMETER_COUNT; i++) {
        // A skipped entry leaves its saved place unwritten; pixelStateEnd makes the same test and
        // so does not read it.
        if (!hasStoreParameter(i)) {
            continue;
        }
        glGetIntegerv(STORE_PARAMETERS[i].name, &saved->store[i]);
        glPixelStorei(STORE_PARAMETERS[i].name, STORE_PARAMETERS[i].value);
    }
    if (openGlIsWebGl()) {
        return;
    }
    for (int i = 0; i < PIXEL_TRANSFER_VALUES; i++) {
        glGetFloatv(TRANSFER_PARAMETERS[i].name, &saved->transfer[i]);
        glPixelTransferf(TRANSFER_PARAMETERS[i].name, TRANSFER_PARAMETERS[i].value);
    }
    // With GL_MAP_COLOR on, colours are looked up in the pixel maps during a transfer, so it is
    // switched off too.
    glGetIntegerv(GL_MAP_COLOR, &saved->mapColor);
    glPixelTransferi(GL_MAP_COLOR, GL_FALSE);
}

void pixelStateEnd(const PixelState *saved)
{
    for (int i = 0; i < STORE_PARAMETER_COUNT; i++) {
        if (hasStoreParameter(i)) {
            glPixelStorei(STORE_PARAMETERS[i].name, saved->store[i]);
        }
    }
    if (openGlIsWebGl()) {
        return;
    }
    for (int i = 0; i < PIXEL_TRANSFER_VALUES; i++) {
        glPixelTransferf(TRANSFER_PARAMETERS[i].name, saved->transfer[i]);
    }
    glPixelTransferi(GL_MAP_COLOR, saved->mapColor);
}
