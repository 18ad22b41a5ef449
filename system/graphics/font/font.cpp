#include "system/graphics/font/font.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <GL/gl.h>

#include "system/datatypes/memory.h"
#include "system/debug/debug.h"
#include "system/graphics/font/fontData.h"
#include "system/graphics/glState.h"
#include "system/graphics/graphics.h"
#include "system/graphics/image/image.h"
#include "system/graphics/pixelStore.h"
#include "system/graphics/screen.h"
#include "system/graphics/texture.h"
#include "system/io/assetWatch.h"
#include "system/io/io.h"
#include "system/thread/thread.h"

constexpr int GLYPH_NAME_SIZE = 32;             // bytes of a glyph texture's name buffers
constexpr uint32_t GLYPH_PIXEL_SET = 0xffffffffu;  // opaque white, bytes R, G, B, A
constexpr uint32_t GLYPH_PIXEL_CLEAR = 0;          // transparent black

struct TextVector {
    double x, y, z;
};

// The glyph table and the one text state.
struct FontState {
    Texture glyphs[FONT_CHARACTER_COUNT];  // copies of the registered glyph textures, index = code - 32
    Handle firstGlyph = 0;                 // the space glyph's texture, ended when the registry frees it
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

// Returns the glyph width in pixels (all glyphs share the cell size of the space glyph).
static int glyphWidth()
{
    return (int)font.glyphs[0].width;
}

// Returns the glyph height in pixels.
static int glyphHeight()
{
    return (int)font.glyphs[0].height;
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

// Uploads a cell as the glyph texture of its name; a glyph registered before is filled again instead.
static Texture *uploadGlyph(const ImageData *cell)
{
    Texture *texture = getTextureFromMemory(cell->filename);
    if (!textureIsLive(texture)) {
        return imageCreateTextureByImageData(cell);
    }
    threadLockGlobal();
    GLint previous = 0;  // the caller's binding, given back after the upload
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, texture->id);
    PixelState saved;
    pixelStateBegin(&saved);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, cell->width, cell->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, cell->pixels);
    pixelStateEnd(&saved);
    glBindTexture(GL_TEXTURE_2D, (GLuint)previous);
    threadUnlockGlobal();
    texture->width = texture->customWidth = cell->width;
    texture->height = texture->customHeight = cell->height;
    return texture;
}

// Builds the glyph table from the font image, or from the built-in font when there is none.
static void buildGlyphs(const ImageData *image)
{
    char name[GLYPH_NAME_SIZE], filename[GLYPH_NAME_SIZE];
    ImageData cell = {name, filename, FONT_DEFAULT_WIDTH, FONT_DEFAULT_HEIGHT, 4, nullptr};
    if (image) {
        cell.width = image->width / FONT_GRID_CELLS;
        cell.height = image->height / FONT_GRID_CELLS;
        cell.channels = image->channels;
    }
    std::vector<uint32_t> pixels((size_t)cell.width * cell.height);
    cell.pixels = pixels.data();
    for (int index = 0; index < FONT_CHARACTER_COUNT; index++) {
        snprintf(name, sizeof(name), "Font character '%c'", FONT_FIRST_CHARACTER + index);
        snprintf(filename, sizeof(filename), "%s", name);
        if (image) {
            fillCellFromImage(&cell, image, index);
        } else {
            fillCellFromBitmap(&cell, index);
        }
        Texture *glyph = uploadGlyph(&cell);
        font.glyphs[index] = *glyph;
        font.firstGlyph = index == 0 ? glyph->handle : font.firstGlyph;
    }
}

// Cuts the glyphs again from a changed font image (tool mode); 1, or 0 after one error line (the
// last good font stays). The text placement is kept.
static int reloadFont(void *, const char *path)
{
    unsigned errors = debugErrorCount();
    ImageData *image = imageLoadPNG(path);
    if (!image || image->channels != 4 || image->width < (uint32_t)FONT_GRID_CELLS ||
        image->height < (uint32_t)FONT_GRID_CELLS) {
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

void fontDeinit() {}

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

// Draws one glyph quad between left and right, from t up one cell.
static void drawGlyphQuad(int index, double left, double right, double t, double cellHeight)
{
    glStateBindTexture(font.glyphs[index].id);
    glBegin(GL_QUADS);
    glTexCoord2f(1, 1);
    glVertex3d(right, t + cellHeight, 0);
    glTexCoord2f(0, 1);
    glVertex3d(left, t + cellHeight, 0);
    glTexCoord2f(0, 0);
    glVertex3d(left, t, 0);
    glTexCoord2f(1, 0);
    glVertex3d(right, t, 0);
    glEnd();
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
        drawGlyphQuad(index, left, right, t, ch);
        i++;
        column++;
    }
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

// Sets the blending and texturing the glyphs are drawn with (left in place for the next draw).
static void beginGlyphState()
{
    glPushMatrix();
    glStateActiveTexture(0);
    glStateTexturedDraw(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, 1);
}

// Puts the matrix back after the glyphs.
static void endGlyphState()
{
    glPopMatrix();
}

// Returns 1 when there is a string to draw with live glyphs that cover pixels.
static int hasVisibleText()
{
    // NOTE: a glyph texture of no pixels, or one the registry has released before the font is
    // built again, is incomplete, and GL would draw its quad untextured.
    return font.hasText && glyphWidth() > 0 && glyphHeight() > 0 && handleGet(font.firstGlyph, KIND_TEXTURE) != nullptr;
}

void drawText2d()
{
    if (!hasVisibleText()) {
        return;
    }
    int screenWidth = getScreenWidth(), screenHeight = getScreenHeight();
    glStateCanvas(screenWidth, screenHeight);
    beginGlyphState();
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
    if (!hasVisibleText()) {
        return;
    }
    glStateView3d();
    beginGlyphState();
    // Half the text's size in characters, whatever the glyph size.
    double columns = (double)font.textWidth / glyphWidth(), lines = (double)font.textHeight / glyphHeight();
    placeText(font.position.x, font.position.y, font.position.z, font.pivot.x - columns / 2,
              font.pivot.y - lines / 2, font.pivot.z);
    GlyphLayout layout = {font.size.x, font.size.y, 0, 0, 0, 0};
    drawGlyphs(layout);
    endGlyphState();
}
