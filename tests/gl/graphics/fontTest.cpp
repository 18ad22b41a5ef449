#include <GL/gl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "glContext.h"
#include "logCapture.h"
#include "moduleReset.h"
#include "scriptedDemo.h"
#include "system/datatypes/memory.h"
#include "system/debug/debug.h"
#include "system/graphics/font/font.h"
#include "system/graphics/font/fontData.h"
#include "system/graphics/glState.h"
#include "system/graphics/graphics.h"
#include "system/graphics/texture.h"
#include "system/io/io.h"
#include "system/javascript/javascript.h"
#include "system/ui/window/window.h"

namespace fs = std::filesystem;

namespace {

constexpr int SCREEN_WIDTH = 640;   // pixels of the test window and of the 2D screen
constexpr int SCREEN_HEIGHT = 128;  // pixels
constexpr int WORLD_PIXELS = 10;    // pixels of one world unit in the 3D tests' projection

// One glyph expected on screen: its character and the pixel of its cell's lower-left corner.
struct GlyphAt {
    char character;
    int left, bottom;
};

// A lit/unlit picture of the screen, bottom row first.
using Mask = std::vector<uint8_t>;

// Paints the built-in glyphs where they are expected; pixels off the screen are dropped.
Mask builtInMask(const std::vector<GlyphAt> &glyphs)
{
    Mask mask((size_t)SCREEN_WIDTH * SCREEN_HEIGHT, 0);
    for (const GlyphAt &glyph : glyphs) {
        const uint8_t *rows = &FONT_BITMAP[(glyph.character - FONT_FIRST_CHARACTER) * FONT_BITMAP_ROWS];
        for (int y = 0; y < FONT_BITMAP_ROWS; y++) {
            for (int x = 0; x < FONT_BITMAP_COLUMNS; x++) {
                int px = glyph.left + x, py = glyph.bottom + y;
                if ((rows[y] & (0x80 >> x)) && px >= 0 && px < SCREEN_WIDTH && py >= 0 && py < SCREEN_HEIGHT) {
                    mask[(size_t)py * SCREEN_WIDTH + px] = 1;
                }
            }
        }
    }
    return mask;
}

// Paints whole rectangles given in world units of the 3D tests' projection.
Mask rectangleMask(const std::vector<std::vector<double>> &rectangles)
{
    Mask mask((size_t)SCREEN_WIDTH * SCREEN_HEIGHT, 0);
    for (const std::vector<double> &r : rectangles) {
        for (int py = 0; py < SCREEN_HEIGHT; py++) {
            for (int px = 0; px < SCREEN_WIDTH; px++) {
                double x = (px + 0.5) / WORLD_PIXELS, y = (py + 0.5) / WORLD_PIXELS;
                if (x > r[0] && x < r[2] && y > r[1] && y < r[3]) {
                    mask[(size_t)py * SCREEN_WIDTH + px] = 1;
                }
            }
        }
    }
    return mask;
}

// Turns a mask half a turn about a centre given in doubled pixel coordinates.
Mask halfTurn(const Mask &mask, int centreX2, int centreY2)
{
    Mask turned(mask.size(), 0);
    for (int y = 0; y < SCREEN_HEIGHT; y++) {
        for (int x = 0; x < SCREEN_WIDTH; x++) {
            int tx = centreX2 - 1 - x, ty = centreY2 - 1 - y;
            if (mask[(size_t)y * SCREEN_WIDTH + x] && tx >= 0 && tx < SCREEN_WIDTH && ty >= 0 && ty < SCREEN_HEIGHT) {
                turned[(size_t)ty * SCREEN_WIDTH + tx] = 1;
            }
        }
    }
    return turned;
}

// Compares the back buffer (lit = bright red channel) with a mask; describes the differences.
std::string screenDifferences(const Mask &expected)
{
    std::vector<uint8_t> pixels = glTestReadPixels(SCREEN_WIDTH, SCREEN_HEIGHT);
    int count = 0;
    std::string first;
    for (size_t i = 0; i < expected.size(); i++) {
        int lit = pixels[i * 4] > 127;
        if (lit != expected[i]) {
            if (count++ < 5) {
                first += " (" + std::to_string(i % SCREEN_WIDTH) + "," + std::to_string(i / SCREEN_WIDTH) + ")" +
                         (lit ? " lit" : " dark");
            }
        }
    }
    return count == 0 ? "" : std::to_string(count) + " pixels differ:" + first;
}

// Writes an RGBA picture given top row first as a PNG file.
void writePng(const fs::path &path, int width, int height, const std::function<uint32_t(int, int)> &rgbaAt)
{
    std::vector<uint8_t> bytes;
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            uint32_t p = rgbaAt(x, y);
            bytes.insert(bytes.end(), {(uint8_t)(p >> 24), (uint8_t)(p >> 16), (uint8_t)(p >> 8), (uint8_t)p});
        }
    }
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    ASSERT_NE(png_image_write_to_file(&image, path.generic_string().c_str(), 0, bytes.data(), width * 4, nullptr), 0);
}

class FontTest : public GlTest {
protected:
    FontTest() : GlTest(SCREEN_WIDTH, SCREEN_HEIGHT) {}
    void SetUp() override
    {
        GlTest::SetUp();
        cameraInit();
        viewReset();
        root = fs::temp_directory_path() / ("demoengine-font-" + std::to_string(getpid()));
        fs::create_directories(root / "data");
        ASSERT_EQ(setStartPath((root / "demoengine").generic_string().c_str()), 0);
        setTextWrap(0);
        clear();
    }

    void TearDown() override
    {
        memoryDeinit();
        fs::remove_all(root);
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    }

    // Builds the glyph table and returns what it logged.
    static std::string initFont()
    {
        logCaptureStart();
        fontInit();
        return logCaptureStop();
    }

    // Clears the back buffer to black and sets the drawing colour to white.
    static void clear()
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glColor4f(1, 1, 1, 1);
    }

    // Sets a projection in which one world unit is WORLD_PIXELS pixels, origin at the lower left.
    static void worldProjection()
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, SCREEN_WIDTH / (double)WORLD_PIXELS, 0, SCREEN_HEIGHT / (double)WORLD_PIXELS, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
    }

    // Writes data/font.png of 10 x 10 solid white cells of the given size.
    void writeSolidFont(int cellWidth, int cellHeight) const
    {
        writePng(root / "data" / "font.png", cellWidth * 10, cellHeight * 10, [](int, int) { return 0xffffffffu; });
    }

    fs::path root;
};

TEST_F(FontTest, MeasuresTheLongestLineAndTheLastLineWithAGlyph)
{
    EXPECT_NE(initFont().find("Initializing default 9x13 font"), std::string::npos);
    EXPECT_EQ(getTextStringWidth(), 0);
    EXPECT_EQ(getTextStringHeight(), 0);
    struct Case {
        const char *text;
        double sizeX, sizeY;
        double width, height, lineHeight;
    } cases[] = {
        {"AB", 1, 1, 18, 13, 13},
        {"AB\nC", 1, 1, 18, 26, 13},
        {"AB\n", 1, 1, 18, 13, 13},
        {"\n\nA", 1, 1, 9, 39, 13},
        {"", 1, 1, 0, 0, 13},
        {"A\x01\x7f\xff\tB\r", 1, 1, 18, 13, 13},
        {"AB\nC", 2, 0.5, 36, 13, 6.5},
    };
    for (const Case &c : cases) {
        setTextSize(c.sizeX, c.sizeY);
        setDrawTextString(c.text);
        EXPECT_EQ(getTextStringWidth(), c.width) << c.text;
        EXPECT_EQ(getTextStringHeight(), c.height) << c.text;
        EXPECT_EQ(getTextLineHeight(), c.lineHeight) << c.text;
    }
    setTextDefaults();
    EXPECT_EQ(getTextStringWidth(), 0);
    EXPECT_EQ(getTextStringHeight(), 0);
}

TEST_F(FontTest, TwoDimensionalTextLaysGlyphsOutInCells)
{
    initFont();
    struct Case {
        const char *label, *text;
        double x, y;
        int alignment;
        double pivotX;
        int turnCentreX2, turnCentreY2;  // doubled centre of a half turn about z, 0 for none
        std::vector<GlyphAt> glyphs;
    } cases[] = {
        {"newline", "AB\nC", 10, 100, 0, 0, 0, 0, {{'A', 10, 100}, {'B', 19, 100}, {'C', 10, 87}}},
        {"leading and double newlines", "\nA\n\nB", 10, 100, 0, 0, 0, 0, {{'A', 10, 87}, {'B', 10, 61}}},
        {"characters without a glyph take no cell", "A\x01\x7f\xff\tB", 10, 10, 0, 0, 0, 0,
         {{'A', 10, 10}, {'B', 19, 10}}},
        {"horizontal centring", "AB", 5, 20, 2, 0, 0, 0, {{'A', 316, 20}, {'B', 325, 20}}},
        {"vertical centring", "AB\nC", 0, 0, 3, 0, 0, 0, {{'A', 0, 64}, {'B', 9, 64}, {'C', 0, 51}}},
        {"centring on both axes", "AB\nC", 0, 0, 1, 0, 0, 0, {{'A', 311, 64}, {'B', 320, 64}, {'C', 311, 51}}},
        {"half turn about the text's middle", "AB", 10, 100, 0, 0, 38, 213, {{'A', 10, 100}, {'B', 19, 100}}},
        {"half turn about a pivot", "AB", 10, 100, 0, 9, 20, 213, {{'A', 10, 100}, {'B', 19, 100}}},
    };
    for (const Case &c : cases) {
        clear();
        setTextDefaults();
        setDrawTextString(c.text);
        setTextPosition(c.x, c.y, 0);
        alignTextCenter(c.alignment);
        setTextPivot(c.pivotX, 0, 0);
        setTextRotation(0, 0, c.turnCentreX2 ? 180 : 0);
        drawText2d();
        Mask expected = builtInMask(c.glyphs);
        if (c.turnCentreX2) {
            expected = halfTurn(expected, c.turnCentreX2, c.turnCentreY2);
        }
        EXPECT_EQ(screenDifferences(expected), "") << c.label;
        EXPECT_EQ(perspective2dGetCount(), 0) << c.label;
    }
}

TEST_F(FontTest, WrappedTextContinuesOneLineLowerAtTheScreenEdge)
{
    initFont();
    std::string text;
    for (int i = 0; i < 75; i++) {
        text += (char)('A' + i % 26);
    }
    struct Case {
        int wrap;
        double x;
        int perLine;  // glyphs on the first line; the rest start again at x one line lower
    } cases[] = {
        {0, 0, 75},   // runs off the screen
        {1, 0, 71},   // the 72nd glyph would reach x 648
        {1, 100, 59}, // from x 100 the 60th glyph would reach x 640
    };
    for (const Case &c : cases) {
        clear();
        setTextWrap(c.wrap);
        setTextDefaults();  // keeps the wrapping
        setDrawTextString(text.c_str());
        setTextPosition(c.x, 100, 0);
        drawText2d();
        std::vector<GlyphAt> glyphs;
        for (int i = 0; i < (int)text.size(); i++) {
            int column = i < c.perLine ? i : i - c.perLine;
            glyphs.push_back({text[i], (int)c.x + column * 9, i < c.perLine ? 100 : 87});
        }
        EXPECT_EQ(screenDifferences(builtInMask(glyphs)), "") << "wrap " << c.wrap << " from x " << c.x;
    }
}

TEST_F(FontTest, ThreeDimensionalGlyphsAreQuadsOfTheTextSize)
{
    writeSolidFont(4, 6);
    initFont();
    struct Case {
        const char *label, *text;
        double sizeX, sizeY, x, y, pivotX, rotationZ;
        std::vector<std::vector<double>> quads;  // left, bottom, right, top in world units
    } cases[] = {
        {"size 2 with a newline", "AB\nC", 2, 2, 1, 5, 0, 0, {{1, 5, 5, 7}, {1, 3, 3, 5}}},
        {"fractional size keeps lines apart", "A\nB\nCD", 0.5, 0.5, 10, 6, 0, 0,
         {{10, 6, 10.5, 6.5}, {10, 5.5, 10.5, 6}, {10, 5, 11, 5.5}}},
        {"quarter turn clockwise about the pivot", "AB", 1, 1, 10, 5, 1, 90, {{9.5, 3.5, 10.5, 5.5}}},
    };
    for (const Case &c : cases) {
        clear();
        worldProjection();
        setTextDefaults();
        setTextSize(c.sizeX, c.sizeY);
        setDrawTextString(c.text);
        setTextPosition(c.x, c.y, 0);
        setTextPivot(c.pivotX, 0, 0);
        setTextRotation(0, 0, c.rotationZ);
        drawText3d();
        EXPECT_EQ(screenDifferences(rectangleMask(c.quads)), "") << c.label;
    }
}

TEST_F(FontTest, CustomFontCellsAreTakenFromTheTopLeftOfTheImage)
{
    // Cells of 4 x 6 pixels with a remainder of 3 columns and 5 rows; each cell's top half is
    // green and its bottom half blue, with red telling the cell number; the remainder is white.
    writePng(root / "data" / "font.png", 43, 65, [](int x, int y) -> uint32_t {
        if (x >= 40 || y >= 60) {
            return 0xffffffffu;
        }
        uint32_t cell = (uint32_t)(y / 6 * 10 + x / 4);
        return cell * 2 << 24 | (y % 6 < 3 ? 0x00c800ffu : 0x000064ffu);
    });
    EXPECT_NE(initFont().find("Initializing custom font 'data/font.png'"), std::string::npos);
    setDrawTextString("AB\n~");
    EXPECT_EQ(getTextStringWidth(), 8);
    EXPECT_EQ(getTextStringHeight(), 12);
    // One atlas holds every glyph: ten cells across, each with a pixel of gutter around it.
    const Texture *atlas = getTextureFromMemory("Font atlas");
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->width, 10u * (4 + 2));
    EXPECT_EQ(atlas->height, 10u * (6 + 2));
    setTextPosition(10, 20, 0);
    drawText2d();
    struct Probe {
        int x, y;
        uint32_t colour;
    } probes[] = {
        {10, 20, rgba(66, 0, 100)}, {13, 25, rgba(66, 200, 0)},  // A, cell 33: bottom and top half
        {14, 22, rgba(68, 0, 100)}, {17, 23, rgba(68, 200, 0)},  // B, cell 34
        {10, 14, rgba(188, 0, 100)}, {13, 19, rgba(188, 200, 0)}, // ~, cell 94, one line lower
        {18, 20, rgba(0, 0, 0)},    {14, 14, rgba(0, 0, 0)},
    };
    for (const Probe &p : probes) {
        EXPECT_EQ(glTestPixel(p.x, p.y), p.colour) << p.x << "," << p.y;
    }
}

TEST_F(FontTest, FontImageSmallerThanTheGridDrawsNothing)
{
    writePng(root / "data" / "font.png", 9, 5, [](int, int) { return 0xffffffffu; });
    initFont();
    setDrawTextString("AB\nC");
    EXPECT_EQ(getTextStringWidth(), 0);
    EXPECT_EQ(getTextStringHeight(), 0);
    drawText2d();
    worldProjection();
    drawText3d();
    EXPECT_EQ(screenDifferences(Mask((size_t)SCREEN_WIDTH * SCREEN_HEIGHT, 0)), "");
}

TEST_F(FontTest, NothingIsDrawnWithoutLiveGlyphsOrAString)
{
    std::function<void()> steps[] = {
        [] { setDrawTextString("AB"); },  // no glyphs yet: this process has not built the font
        [] { initFont(); },               // glyphs, but the string is back to none
        [] {
            setDrawTextString("AB");
            memoryDeinit();  // the registry released the glyphs before the font is built again
        },
    };
    for (const std::function<void()> &step : steps) {
        step();
        drawText2d();
        worldProjection();
        drawText3d();
    }
    EXPECT_EQ(screenDifferences(Mask((size_t)SCREEN_WIDTH * SCREEN_HEIGHT, 0)), "");
}

TEST_F(FontTest, RebuildingRefillsTheRegisteredGlyphs)
{
    initFont();
    Texture *atlas = getTextureFromMemory("Font atlas");
    ASSERT_NE(atlas, nullptr);
    writeSolidFont(4, 6);
    initFont();
    EXPECT_EQ(getTextureFromMemory("Font atlas"), atlas);
    EXPECT_EQ(atlas->width, 10u * (4 + 2));
    setDrawTextString("A");
    drawText2d();
    EXPECT_EQ(screenDifferences(rectangleMask({{0, 0, 0.4, 0.6}})), "");
}

// Reads a PNG file into RGBA words (top row first); empty when it cannot be read.
std::vector<uint32_t> readPng(const fs::path &path, int width, int height)
{
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.generic_string().c_str())) {
        return {};
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
    if ((int)image.width != width || (int)image.height != height ||
        !png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
        png_image_free(&image);
        return {};
    }
    std::vector<uint32_t> words((size_t)width * height);
    for (size_t i = 0; i < words.size(); i++) {
        words[i] = (uint32_t)bytes[i * 4] << 24 | (uint32_t)bytes[i * 4 + 1] << 16 | (uint32_t)bytes[i * 4 + 2] << 8 |
                   bytes[i * 4 + 3];
    }
    return words;
}

// The pictures of text drawn with one texture per glyph, taken before the glyphs shared one atlas:
// the built-in and a custom font (with colours that show any bleeding between cells), in 2D and in
// 3D, scaled, turned and wrapped. With DEMOENGINE_WRITE_TEXT_PICTURES set the test writes them.
TEST_F(FontTest, GlyphQuadsLookAsTheyDidWithATextureEach)
{
    const fs::path pictures = fs::path(SOURCE_DIR) / "tests/fixtures/text";
    const char *write = getenv("DEMOENGINE_WRITE_TEXT_PICTURES");
    struct Case {
        const char *file;
        bool customFont, threeD;
        double sizeX, sizeY, x, y, rotationZ;
        int wrap;
    } cases[] = {
        {"builtin-2d.png", false, false, 1, 1, 3, 100, 0, 0},
        {"builtin-2d-scaled-turned.png", false, false, 2.5, 1.5, 40, 60, 17, 0},
        {"builtin-2d-wrapped.png", false, false, 3, 2, 300, 90, 0, 1},
        {"builtin-3d.png", false, true, 1.3, 2.1, 5, 6, 30, 0},
        {"custom-2d-scaled.png", true, false, 2, 3, 20, 40, 0, 0},
        {"custom-3d.png", true, true, 0.9, 1.2, 30, 4, -12, 0},
    };
    const char *TEXT = "Hello, world! 0123456789\n{|}~ @#$%&*()_+ AaBbXxYyZz";
    for (const Case &c : cases) {
        fs::remove(root / "data" / "font.png");
        if (c.customFont) {
            // Cells of 6 x 8 pixels in colours that change with the cell and within it.
            writePng(root / "data" / "font.png", 60, 80, [](int x, int y) -> uint32_t {
                uint32_t cell = (uint32_t)(y / 8 * 10 + x / 6);
                uint32_t alpha = (x % 6 + y % 8) % 3 == 0 ? 0 : 255;
                return (cell * 2) << 24 | (uint32_t)(x % 6 * 40) << 16 | (uint32_t)(y % 8 * 30) << 8 | alpha;
            });
        }
        initFont();
        clear();
        setTextDefaults();
        setTextWrap(c.wrap);
        setTextSize(c.sizeX, c.sizeY);
        setDrawTextString(c.wrap ? "A line long enough to reach the screen's right edge twice over, wrapped." : TEXT);
        setTextPosition(c.x, c.y, 0);
        setTextRotation(0, 0, c.rotationZ);
        if (c.threeD) {
            worldProjection();
            drawText3d();
        } else {
            drawText2d();
        }
        glStateSettle();
        std::vector<uint8_t> pixels = glTestReadPixels(SCREEN_WIDTH, SCREEN_HEIGHT);
        auto pixelAt = [&](int x, int y) {  // top row first, as the PNG stores it
            const uint8_t *p = &pixels[((size_t)(SCREEN_HEIGHT - 1 - y) * SCREEN_WIDTH + x) * 4];
            return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | 0xffu;
        };
        if (write) {
            fs::create_directories(pictures);
            writePng(pictures / c.file, SCREEN_WIDTH, SCREEN_HEIGHT, pixelAt);
            continue;
        }
        std::vector<uint32_t> expected = readPng(pictures / c.file, SCREEN_WIDTH, SCREEN_HEIGHT);
        ASSERT_FALSE(expected.empty()) << c.file;
        int differing = 0, lit = 0;
        for (int y = 0; y < SCREEN_HEIGHT; y++) {
            for (int x = 0; x < SCREEN_WIDTH; x++) {
                uint32_t want = expected[(size_t)y * SCREEN_WIDTH + x];
                uint32_t got = pixelAt(x, y);
                for (int shift = 8; shift < 32; shift += 8) {
                    if (abs((int)(got >> shift & 255) - (int)(want >> shift & 255)) > 2) {
                        differing++;
                        break;
                    }
                }
                lit += want != 0x000000ffu;
            }
        }
        EXPECT_EQ(differing, 0) << c.file;
        EXPECT_GT(lit, 100) << c.file << " shows text";
    }
}

TEST(FontScript, ScriptsDrawTextAndNonStringsAreRefused)
{
    ScriptedDemo demo;
    demo.writeDemo("", "");
    demo.start();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor4f(1, 1, 1, 1);
    logCaptureStart();
    jsEvalString("setTextDefaults(); setDrawTextString('AB\\nC'); setTextPosition(10, 40, 0);"
                 "debugPrint('measured ' + getTextStringWidth() + 'x' + getTextStringHeight()); drawText2d();");
    std::string log = logCaptureStop();
    EXPECT_NE(log.find("measured 18x26"), std::string::npos) << log;
    EXPECT_EQ(glTestPixel(11, 42), rgba(255, 255, 255));  // A's left stroke
    EXPECT_EQ(glTestPixel(11, 31), rgba(255, 255, 255));  // C's left stroke, one line lower
    EXPECT_EQ(glTestPixel(10, 42), rgba(0, 0, 0));
    struct Case {
        const char *code, *error;
    } cases[] = {
        {"setDrawTextString(42);", "ERROR: setDrawTextString: argument 1 '42' is not a string, call ignored!"},
        {"setDrawTextString();", "ERROR: setDrawTextString: argument 1 'undefined' is not a string, call ignored!"},
        {"setTextSize('big', 2);", "ERROR: setTextSize: argument 1 'big' is not a finite number, call ignored!"},
        {"setTextPosition(0, NaN, 0);", "ERROR: setTextPosition: argument 2 'NaN' is not a finite number, call ignored!"},
        {"setTextRotation(0, 0);", "ERROR: setTextRotation: argument 3 'undefined' is not a finite number, call ignored!"},
        {"alignTextCenter({});", "ERROR: alignTextCenter: argument 1 '[object Object]' is not a number from 0 to 3, call ignored!"},
    };
    for (const Case &c : cases) {
        logCaptureStart();
        jsEvalString(c.code);
        log = logCaptureStop();
        EXPECT_NE(log.find(c.error), std::string::npos) << c.code << "\n" << log;
    }
    EXPECT_EQ(getTextStringWidth(), 18);
    EXPECT_EQ(getTextStringHeight(), 26);
    EXPECT_STRNE(windowGetCaption(), "JS ERROR") << "a refused call is no script error";
}

// The font is ready before the effects' init: a text page drawn there into a frame buffer shows
// at the first frame.
TEST(FontScript, TextDrawnInInitIntoAFrameBufferShowsAtTheFirstFrame)
{
    ScriptedDemo demo;
    demo.write("data/js/effects/page.js", R"(var Page;
Effect.define({
    init: function (name) {
        fboInit('page');
        fboGenerateFramebuffer(fboInit('page').ptr);
        Page = fboInit('page');
        fboBind(Page.ptr);
        fboUpdateViewport(Page.ptr);
        glColor4f(1, 1, 1, 1);
        setTextDefaults();
        setDrawTextString('AB');
        setTextPosition(10, 40, 0);
        drawText2d();
        fboBind(null);
        fboUpdateViewport(null);
    },
    run: function (name) { drawTexture(Page.color.ptr); }
});)");
    demo.writeDemo("", R"(addPlayerEffect("page", "data/js/effects/page.js");
                         addPlayerScene("", "page", "page", "0:00", "0:10");)");
    demo.start(64, 64);
    demo.frameAt(1);
    EXPECT_EQ(glTestPixel(11, 42), rgba(255, 255, 255));  // A's left stroke
    EXPECT_EQ(glTestPixel(10, 42), rgba(0, 0, 0));
    EXPECT_STRNE(windowGetCaption(), "JS ERROR");
}

}  // namespace
