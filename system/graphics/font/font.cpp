#include "system/graphics/font/font.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <GL/gl.h>

#include "system/datatypes/memory.h"
#include "system/debug/debug.h"
#include "system/extensions/gl/extensions.h"
#include "system/graphics/font/fontData.h"
#include "system/graphics/glState.h"
#include "system/graphics/image/image.h"
#include "system/graphics/pixelStore.h"
#include "system/graphics/screen.h"
#include "system/graphics/texture.h"
#include "system/io/assetWatch.h"
#include "system/io/io.h"
#include "system/thread/thread.h"

constexpr const char *ATLAS_NAME = "Font atlas";  // the registry name of the glyph atlas texture
constexpr uint32_t GLYPH_PIXEL_SET = 0xffffffffu;   // opaque white, bytes R, G, B, A
constexpr uint32_t GLYPH_PIXEL_CLEAR = 0;           // transparent black
constexpr int ATLAS_GUTTER = 1;  // pixels around each cell, filled as a texture of its own would repeat
constexpr int TEXT_DRAW_CHUNK = 4096;  // glyphs sent to GL in one draw (bounds the vertex scratch)

struct TextVector {
    double x, y, z;
};

// The glyph atlas and the one text state.
struct FontState {
    Handle atlas = 0;                      // the atlas texture, ended when the registry frees it
    int glyphWidth = 0, glyphHeight = 0;   // pixels of one glyph cell
    int atlasWidth = 1, atlasHeight = 1;   // pixels of the atlas
    std::vector<float> positions, texels;  // the vertex scratch of one draw: x, y, z and u, v per corner
    std::string text;                      // the string to draw
    int hasText = 0;                       // 0 until a string is set after the last reset
    int textWidth = 0, textHeight = 0;     // size of the string in glyph pixels
    TextVector size = {1, 1, 0};           // 2D: scale of a glyph; 3D: glyph size in world units
    int centerAlignment = 0;               // 2D only: 0 none, 1 both, 2 horizontal, 3 vertical
    TextVector position = {0, 0, 0};       // lower-left corner of the first line
    TextVector rotation = {0, 0, 0};       // degrees
    TextVector pivot = {0, 0, 0};          // offset of the rotation centre
    int wrap = 0;                          // 2D only: continue on a new line at the screen's right edge
};

static FontState font;

// How one drawing pass lays the glyphs out.
struct GlyphLayout {
    double cellWidth, cellHeight;  // quad size of one glyph
    int wholeOffsets;              // 1: line offsets are kept as whole numbers (canvas pixels)
    int wrap;                      // 1: a glyph reaching wrapWidth moves to a new line
    double originX;                // canvas x the text's left edge is drawn at (for wrapping)
    double wrapWidth;              // canvas width to wrap at
};

// Returns the glyph table index of a character, or -1 for characters without a glyph.
static int glyphIndex(char character)
{
    int code = (unsigned char)character;
    if (code < FONT_FIRST_CHARACTER || code > FONT_LAST_CHARACTER) {
        return -1;
    }
    return code - FONT_FIRST_CHARACTER;
}

// Returns the glyph width in pixels (all glyphs share one cell size).
static int glyphWidth()
{
    return font.glyphWidth;
}

// Returns the glyph height in pixels.
static int glyphHeight()
{
    return font.glyphHeight;
}

// Fills a cell with built-in glyph index; the ninth column stays transparent.
static void fillCellFromBitmap(ImageData *cell, int index)
{
    const uint8_t *rows = &FONT_BITMAP[index * FONT_BITMAP_ROWS];
    for (uint32_t y = 0; y < cell->height; y++) {
        for (uint32_t x = 0; x < cell->width; x++) {
            int set = x < (uint32_t)FONT_BITMAP_COLUMNS && (rows[y] & (0x80 >> x));
            cell->pixels[y * cell->width + x] = set ? GLYPH_PIXEL_SET : GLYPH_PIXEL_CLEAR;
        }
    }
}

// Copies cell number index of the font image (counted row by row from the top left) into a cell.
static void fillCellFromImage(ImageData *cell, const ImageData *image, int index)
{
    uint32_t left = (uint32_t)(index % FONT_GRID_CELLS) * cell->width;
    uint32_t top = (uint32_t)(index / FONT_GRID_CELLS) * cell->height;
    // NOTE: image rows are stored bottom row first, so the cell's bottom row lies lowest in memory.
    uint32_t bottom = image->height - top - cell->height;
    for (uint32_t y = 0; y < cell->height; y++) {
        for (uint32_t x = 0; x < cell->width; x++) {
            cell->pixels[y * cell->width + x] = image->pixels[(bottom + y) * image->width + left + x];
        }
    }
}

// Where glyph index lies in the atlas: the lower-left pixel of its cell inside the gutter.
static void atlasCell(int index, int *x, int *y)
{
    *x = (index % FONT_GRID_CELLS) * (font.glyphWidth + 2 * ATLAS_GUTTER) + ATLAS_GUTTER;
    *y = (index / FONT_GRID_CELLS) * (font.glyphHeight + 2 * ATLAS_GUTTER) + ATLAS_GUTTER;
}

// Copies a cell into the atlas with its gutter: the cell's opposite rows and columns, as a
// texture of the cell alone repeats them, so filtering at the cell's edges blends as it did.
static void placeCell(ImageData *atlas, const ImageData *cell, int index)
{
    int left = 0, bottom = 0, w = (int)cell->width, h = (int)cell->height;
    atlasCell(index, &left, &bottom);
    for (int y = -ATLAS_GUTTER; y < h + ATLAS_GUTTER; y++) {
        for (int x = -ATLAS_GUTTER; x < w + ATLAS_GUTTER; x++) {
            uint32_t pixel = cell->pixels[(size_t)((y + h) % h) * w + (x + w) % w];
            atlas->pixels[(size_t)(bottom + y) * atlas->width + left + x] = pixel;
        }
    }
}

// Uploads the atlas as the texture of its name; a texture registered before is filled again instead.
static Texture *uploadAtlas(const ImageData *atlas)
{
    Texture *texture = getTextureFromMemory(atlas->filename);
    if (!textureIsLive(texture)) {
        return imageCreateTextureByImageData(atlas);
    }
    threadLockGlobal();
    GLint previous = 0;  // the caller's binding, given back after the upload
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, texture->id);
    PixelState saved;
    pixelStateBegin(&saved);
    glTexImage2D(GL_TEXTURE_2D, 0, openGlRgbaInternalFormat(), atlas->width, atlas->height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, atlas->pixels);
    pixelStateEnd(&saved);
    glBindTexture(GL_TEXTURE_2D, (GLuint)previous);
    threadUnlockGlobal();
    texture->width = texture->customWidth = atlas->width;
    texture->height = texture->customHeight = atlas->height;
    return texture;
}

// Builds the atlas from the font image, or from the built-in font when there is none: a grid of
// FONT_GRID_CELLS cells across, each glyph in its cell with a gutter around it.
static void buildGlyphs(const ImageData *image)
{
    ImageData cell = {nullptr, nullptr, FONT_DEFAULT_WIDTH, FONT_DEFAULT_HEIGHT, 4, nullptr};
    if (image) {
        cell.width = image->width / FONT_GRID_CELLS;
        cell.height = image->height / FONT_GRID_CELLS;
    }
    font.glyphWidth = (int)cell.width;
    font.glyphHeight = (int)cell.height;
    int rows = (FONT_CHARACTER_COUNT + FONT_GRID_CELLS - 1) / FONT_GRID_CELLS;
    char name[sizeof("Font atlas")];
    snprintf(name, sizeof(name), "%s", ATLAS_NAME);
    ImageData atlas = {name, name, (uint32_t)(FONT_GRID_CELLS * (cell.width + 2 * ATLAS_GUTTER)),
                       (uint32_t)(rows * (cell.height + 2 * ATLAS_GUTTER)), 4, nullptr};
    font.atlasWidth = (int)atlas.width;
    font.atlasHeight = (int)atlas.height;
    std::vector<uint32_t> cellPixels((size_t)cell.width * cell.height), atlasPixels((size_t)atlas.width * atlas.height);
    cell.pixels = cellPixels.data();
    atlas.pixels = atlasPixels.data();
    for (int index = 0; cell.width > 0 && cell.height > 0 && index < FONT_CHARACTER_COUNT; index++) {
        if (image) {
            fillCellFromImage(&cell, image, index);
        } else {
            fillCellFromBitmap(&cell, index);
        }
        placeCell(&atlas, &cell, index);
    }
    font.atlas = uploadAtlas(&atlas)->handle;
}

// Returns 1 when the atlas of a font image's cells fits a GL texture; else logs why it is refused.
static int atlasFits(const ImageData *image, const char *path)
{
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    uint32_t rows = (FONT_CHARACTER_COUNT + FONT_GRID_CELLS - 1) / FONT_GRID_CELLS;
    uint32_t width = FONT_GRID_CELLS * (image->width / FONT_GRID_CELLS + 2 * ATLAS_GUTTER);
    uint32_t height = rows * (image->height / FONT_GRID_CELLS + 2 * ATLAS_GUTTER);
    if (maxSize > 0 && (width > (uint32_t)maxSize || height > (uint32_t)maxSize)) {
        debugLog(LOG_ERROR, "Font image '%s' makes a glyph atlas of %ux%u, beyond the GL limit of %d: not used",
                 path, width, height, maxSize);
        return 0;
    }
    return 1;
}

// Cuts the glyphs again from a changed font image (tool mode); 1, or 0 after one error line (the
// last good font stays). The text placement is kept.
static int reloadFont(void *, const char *path)
{
    unsigned errors = debugErrorCount();
    ImageData *image = imageLoadPNG(path);
    if (!image || image->channels != 4 || image->width < (uint32_t)FONT_GRID_CELLS ||
        image->height < (uint32_t)FONT_GRID_CELLS || !atlasFits(image, path)) {
        assetReloadRefused(errors, "Font image '%s' changed but cannot be used (a PNG of 10 x 10 cells): the last good "
                           "font stays", path);
        imageFreeImageData(image);
        return 0;
    }
    buildGlyphs(image);
    debugLog(LOG_PLAIN, "Reloaded font '%s' (cells of %dx%d)", path, glyphWidth(), glyphHeight());
    imageFreeImageData(image);
    return 1;
}

void fontInit()
{
    setTextDefaults();
    const char *path = getFilePath(FONT_CUSTOM_FILE);
    ImageData *image = imageLoadPNG(path);
    if (image && !atlasFits(image, path)) {
        imageFreeImageData(image);
        image = nullptr;
    }
    if (image) {
        debugLog(LOG_PLAIN, "Initializing custom font '%s'", FONT_CUSTOM_FILE);
    } else {
        debugLog(LOG_PLAIN, "Initializing default 9x13 font");
    }
    buildGlyphs(image);
    imageFreeImageData(image);
    // NOTE: watched also while missing, so a font image the author adds later is taken up.
    assetWatchAdd(&font, path, reloadFont);
}

void fontDeinit()
{
    font.positions = std::vector<float>();
    font.texels = std::vector<float>();
}

void setTextDefaults()
{
    font.text.clear();
    font.hasText = 0;
    font.textWidth = font.textHeight = 0;
    setTextSize(1, 1);
    alignTextCenter(0);
    setTextPosition(0, 0, 0);
    setTextRotation(0, 0, 0);
    setTextPivot(0, 0, 0);
}

void setDrawTextString(const char *text)
{
    engineAssert(text);
    font.text = text;
    font.hasText = 1;
    font.textWidth = font.textHeight = 0;
    int column = 0, line = 0;
    for (char character : font.text) {
        if (character == '\n') {
            column = 0;
            line++;
        } else if (glyphIndex(character) >= 0) {
            column++;
            font.textWidth = std::max(font.textWidth, column * glyphWidth());
            font.textHeight = std::max(font.textHeight, (line + 1) * glyphHeight());
        }
    }
}

double getTextStringWidth()
{
    return font.textWidth * font.size.x;
}

double getTextStringHeight()
{
    return font.textHeight * font.size.y;
}

double getTextLineHeight()
{
    return glyphHeight() * font.size.y;
}

void setTextSize(double x, double y)
{
    font.size = {x, y, 0};
}

void setTextPosition(double x, double y, double z)
{
    font.position = {x, y, z};
}

void setTextRotation(double x, double y, double z)
{
    font.rotation = {x, y, z};
}

void setTextPivot(double x, double y, double z)
{
    font.pivot = {x, y, z};
}

void alignTextCenter(int alignment)
{
    font.centerAlignment = alignment;
}

void setTextWrap(int flag)
{
    font.wrap = flag;
}

// Returns a line offset as the layout keeps it: truncated toward zero in whole-number layouts.
static double lineOffset(const GlyphLayout &layout, double offset)
{
    return layout.wholeOffsets ? std::trunc(offset) : offset;
}

// Draws the glyph quads gathered in the scratch as one vertex array, and empties it.
static void flushGlyphs()
{
    int quads = (int)(font.texels.size() / 8);
    if (quads > 0) {
        textureDrawQuads(font.positions.data(), font.texels.data(), nullptr, quads);
    }
    font.positions.clear();
    font.texels.clear();
}

// Adds one glyph quad between left and right, from t up one cell, with its corners in the order
// of a textured quad (upper right, upper left, lower left, lower right).
static void addGlyphQuad(int index, double left, double right, double t, double cellHeight)
{
    int x = 0, y = 0;
    atlasCell(index, &x, &y);
    float u0 = (float)x / font.atlasWidth, u1 = (float)(x + font.glyphWidth) / font.atlasWidth;
    float v0 = (float)y / font.atlasHeight, v1 = (float)(y + font.glyphHeight) / font.atlasHeight;
    float top = (float)(t + cellHeight), bottom = (float)t, l = (float)left, r = (float)right;
    font.positions.insert(font.positions.end(), {r, top, 0, l, top, 0, l, bottom, 0, r, bottom, 0});
    font.texels.insert(font.texels.end(), {u1, v1, u0, v1, u0, v0, u1, v0});
    if ((int)(font.texels.size() / 8) >= TEXT_DRAW_CHUNK) {
        flushGlyphs();
    }
}

// Lays the string out line by line (lines run downwards) and draws one quad per glyph.
static void drawGlyphs(const GlyphLayout &layout)
{
    double cw = layout.cellWidth, ch = layout.cellHeight;
    double s = 0, t = 0;  // left offset of the current line's start, offset of the current line
    int i = 0;            // cell index: glyphs and newlines so far (characters without a glyph take no cell)
    int column = 0;       // glyphs drawn on the current line
    for (char character : font.text) {
        int index = glyphIndex(character);
        if (character == '\n') {
            s = lineOffset(layout, (i + 1) * cw);
            t = lineOffset(layout, t - ch);
            i++;
            column = 0;
            continue;
        }
        if (index < 0) {
            continue;
        }
        double left = i * cw - s, right = left + cw;
        // NOTE: the first glyph of a line stays even when too wide, so a narrow screen can't push every glyph down.
        if (layout.wrap && column > 0 && layout.originX + right >= layout.wrapWidth) {
            s = lineOffset(layout, i * cw);
            left = i * cw - s;
            right = left + cw;
            t = lineOffset(layout, t - ch);
            column = 0;
        }
        addGlyphQuad(index, left, right, t, ch);
        i++;
        column++;
    }
    flushGlyphs();
}

// Turns the text about its pivot with the origin at (x, y, z) and the pivot offsets px, py, pz.
static void placeText(double x, double y, double z, double px, double py, double pz)
{
    glTranslated(x - px, y - py, z - pz);
    glRotated(font.rotation.x, -1, 0, 0);
    glRotated(font.rotation.y, 0, -1, 0);
    glRotated(font.rotation.z, 0, 0, -1);
    glTranslated(px, py, pz);
}

// Sets the blending and texturing the glyphs are drawn with, and binds the atlas (left in place
// for the next draw).
static void beginGlyphState(const Texture *atlas)
{
    glPushMatrix();
    glStateActiveTexture(0);
    glStateTexturedDraw(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, 1);
    glStateBindTexture(atlas->id);
}

// Puts the matrix back after the glyphs.
static void endGlyphState()
{
    glPopMatrix();
}

// Returns the atlas when there is a string to draw with live glyphs that cover pixels, else null.
static const Texture *visibleTextAtlas()
{
    // NOTE: glyphs of no pixels, or an atlas the registry has released before the font is built
    // again, would be incomplete, and GL would draw the quads untextured.
    if (!font.hasText || glyphWidth() <= 0 || glyphHeight() <= 0) {
        return nullptr;
    }
    return (const Texture *)handleGet(font.atlas, KIND_TEXTURE);
}

void drawText2d()
{
    const Texture *atlas = visibleTextAtlas();
    if (!atlas) {
        return;
    }
    int screenWidth = getScreenWidth(), screenHeight = getScreenHeight();
    glStateCanvas(screenWidth, screenHeight);
    beginGlyphState(atlas);
    double width = font.textWidth * font.size.x, height = font.textHeight * font.size.y;
    double x = font.position.x, y = font.position.y, z = font.position.z;
    int alignment = font.centerAlignment;
    if (alignment == 1 || alignment == 2) {
        x += screenWidth / 2.0 - width / 2;
    }
    if (alignment == 1 || alignment == 3) {
        // NOTE: y is the first line's bottom, so the block's middle lies one line below it plus half the block.
        y += screenHeight / 2.0 + height / 2 - getTextLineHeight();
    }
    placeText(x, y, z, font.pivot.x - width / 2, font.pivot.y - height / 2, font.pivot.z);
    GlyphLayout layout = {glyphWidth() * font.size.x, glyphHeight() * font.size.y, 1, font.wrap, x,
                          (double)screenWidth};
    drawGlyphs(layout);
    endGlyphState();
}

void drawText3d()
{
    const Texture *atlas = visibleTextAtlas();
    if (!atlas) {
        return;
    }
    glStateView3d();
    beginGlyphState(atlas);
    // Half the text's size in characters, whatever the glyph size.
    double columns = (double)font.textWidth / glyphWidth(), lines = (double)font.textHeight / glyphHeight();
    placeText(font.position.x, font.position.y, font.position.z, font.pivot.x - columns / 2,
              font.pivot.y - lines / 2, font.pivot.z);
    GlyphLayout layout = {font.size.x, font.size.y, 0, 0, 0, 0};
    drawGlyphs(layout);
    endGlyphState();
}
