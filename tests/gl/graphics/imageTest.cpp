/*
 * Loads PNG files through the engine and checks the decoded pixels, the textures made from them
 * and the messages logged. Suite pictures are compared with a reference text file, while damaged
 * or hand-built files must come back as null with a reason in the log. The fixture gives a test
 * its own data directory, so files written there are found by bare name. Log capture wraps the
 * calls whose messages matter, and stopping it yields the text to search. The remaining tests
 * cover memory use, the pixel budget and empty textures.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fileBytes.h"
#include "graphicsFixture.h"
#include "system/io/io.h"

namespace fs = std::filesystem;

namespace {

// Ends in a slash, so a bare file name can be appended directly.
const std::string SUITE = std::string(SOURCE_DIR) + "/tests/fixtures/pngsuite/";

// CRC-32 (the zlib polynomial) of a byte run.
uint32_t crc32Of(const uint8_t *bytes, size_t count)
{
    uint32_t crc = 0xffffffffu;
    for (size_t i = 0; i < count; i++) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; bit++) {
            // The subtraction gives all ones when the low bit is set and zero otherwise, so the
            // polynomial is mixed in without a branch.
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
        }
    }
    return ~crc;
}

// The RGBA bytes of an image, top row first, as the reference lists them.
std::vector<uint8_t> topDownBytes(const ImageData *image)
{
    std::vector<uint8_t> bytes;
    bytes.reserve((size_t)image->width * image->height * 4);
    // ImageData keeps the bottom row first, so rows are copied from the last to the first. The
    // test runs before the decrement: height 2 visits rows 1 and 0, and the unsigned counter never
    // wraps inside the body.
    for (uint32_t row = image->height; row-- > 0;) {
        // With R in the low byte of each word, a little-endian machine reads the bytes as R, G, B,
        // A, the order the reference uses.
        const uint8_t *start = (const uint8_t *)(image->pixels + (size_t)row * image->width);
        bytes.insert(bytes.end(), start, start + (size_t)image->width * 4);
    }
    return bytes;
}

// Formats pixel x, y (from the top left) of top-down RGBA bytes as the reference's hex.
std::string pixelHex(const std::vector<uint8_t> &bytes, uint32_t width, uint32_t x, uint32_t y)
{
    // Four bytes per pixel: in a 32 wide image, x 31 of row 0 starts at byte 124. The caller keeps
    // x and y inside the image, as nothing is checked here.
    const uint8_t *p = &bytes[((size_t)y * width + x) * 4];
    // Eight hex digits and the terminating zero.
    char text[9];
    snprintf(text, sizeof(text), "%02x%02x%02x%02x", p[0], p[1], p[2], p[3]);
    return text;
}

// One PNG chunk: length, type, data, checksum; the length may claim more than the data holds.
std::string pngChunk(const char *type, const std::string &data, uint32_t length)
{
    // Takes exactly four characters of the type. The checksum covers type and data but not the
    // length, so a chunk with a false length still carries the right checksum for the bytes it
    // really has.
    std::string typed = std::string(type, 4) + data;
    uint32_t crc = crc32Of((const uint8_t *)typed.data(), typed.size());
    std::string chunk;
    for (uint32_t word : {length}) {
        // PNG numbers are big-endian, so the high byte goes first.
        chunk += {(char)(word >> 24), (char)(word >> 16), (char)(word >> 8), (char)word};
    }
    chunk += typed;
    chunk += {(char)(crc >> 24), (char)(crc >> 16), (char)(crc >> 8), (char)crc};
    return chunk;
}

// A PNG signature and header of that size, 8-bit RGBA.
[[maybe_unused]] std::string pngStart(uint32_t width, uint32_t height)
{
    std::string header;
    for (uint32_t word : {width, height}) {
        header += {(char)(word >> 24), (char)(word >> 16), (char)(word >> 8), (char)word};
    }
    // Bit depth 8, colour type 6 (RGBA), then compression, filter and interlace method 0. The
    // explicit count is needed because the literal contains zero bytes, which would otherwise end
    // the string early.
    header += std::string("\x08\x06\x00\x00\x00", 5);
    // The header data is 13 bytes: two 4-byte sizes and the five bytes above.
    return std::string("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header, 13);
}

#ifdef __SANITIZE_ADDRESS__
// The sanitizer's allocation hooks (its runtime provides them).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void *, size_t),
                                                         void (*onFree)(const volatile void *));
extern "C" size_t __sanitizer_get_allocated_size(const volatile void *pointer);

// The largest single allocation and the most memory held at once while watching (the sanitizer's hooks).
struct AllocationWatch {
    // Atomic because the hooks run on whichever thread allocates. live counts bytes allocated
    // while watching, less those freed while watching; peak is the highest value live reached.
    static std::atomic<size_t> largest, live, peak;
    // The hooks stay installed for the rest of the process, so this flag limits the counting to
    // the call under test.
    static std::atomic<bool> watching;
    static void onMalloc(const volatile void *, size_t size)
    {
        if (watching) {
            largest = std::max(largest.load(), size);
            // The addition returns the new total, which is then compared with the peak.
            peak = std::max(peak.load(), live += size);
        }
    }
    static void onFree(const volatile void *pointer)
    {
        if (watching && pointer) {
            // The hook receives just the pointer, so the block's size has to be asked for.
            size_t size = __sanitizer_get_allocated_size(pointer);
            // A block allocated before watching began may be freed during it. Capping the
            // subtraction keeps the unsigned count from wrapping: with live at 100, freeing 300
            // bytes gives 0.
            live -= std::min(size, live.load());
        }
    }
};
std::atomic<size_t> AllocationWatch::largest{0}, AllocationWatch::live{0}, AllocationWatch::peak{0};
std::atomic<bool> AllocationWatch::watching{false};
#endif

// Adds a temporary directory to the GL fixture, with the engine's start path pointing into it.
class ImageTest : public GraphicsTest {
protected:
    void SetUp() override
    {
        GraphicsTest::SetUp();
        // The process id keeps test processes running side by side out of each other's files.
        // Tests within one process reuse the name, which works because TearDown removes the
        // directory.
        root = fs::temp_directory_path() / ("demoengine-image-" + std::to_string(getpid()));
        fs::create_directories(root / "data");
        // The start path names a file inside root, not root itself; bare image names are then
        // found in the data directory beside it.
        setStartPath((root / "demoengine").generic_string().c_str());
    }

    void TearDown() override
    {
        GraphicsTest::TearDown();
        fs::remove_all(root);
    }

    // Writes a file under the data directory.
    void writeData(const std::string &name, const std::string &contents) const
    {
        // The temporary stream closes at the end of the statement, so the contents are written out
        // before a loader opens the file.
        std::ofstream(root / "data" / name, std::ios::binary) << contents;
    }

    fs::path root;
};

// A reference line holds the file name and then either "refused" or the width, height, checksum
// and four sample pixels.
TEST_F(ImageTest, PngSuiteDecodesToTheIndependentReference)
{
    std::ifstream reference(SUITE + "reference.txt");
    std::string line;
    int decoded = 0, refused = 0;
    while (std::getline(reference, line)) {
        std::istringstream fields(line);
        std::string file, width;
        // The second field is read as text because it may be the word "refused"; it becomes a
        // number further down.
        fields >> file >> width;
        std::string path = SUITE + file;
        logCaptureStart();
        ImageData *image = imageLoadPNG(path.c_str());
        std::string log = logCaptureStop();
        if (width == "refused") {
            EXPECT_EQ(image, nullptr) << file;
            EXPECT_NE(log.find("ERROR: PNG error in '" + path + "': "), std::string::npos) << file << "\n" << log;
            // Releases a picture that was returned against expectation; normally the pointer is
            // null here.
            imageFreeImageData(image);
            refused++;
            continue;
        }
        // Ends the test on null, since the checks below read through the pointer.
        ASSERT_NE(image, nullptr) << file << "\n" << log;
        unsigned height = 0;
        std::string crc, topLeft, topRight, centre, bottomLeft;
        fields >> height >> crc >> topLeft >> topRight >> centre >> bottomLeft;
        EXPECT_EQ(image->width, (uint32_t)std::stoul(width)) << file;
        EXPECT_EQ(image->height, height) << file;
        EXPECT_EQ(image->channels, 4u) << file;
        std::vector<uint8_t> bytes = topDownBytes(image);
        char actualCrc[9];
        // The checksum is taken over the decoded RGBA bytes, not over the file, so it covers the
        // pixels the four samples miss.
        snprintf(actualCrc, sizeof(actualCrc), "%08x", crc32Of(bytes.data(), bytes.size()));
        EXPECT_EQ(actualCrc, crc) << file;
        uint32_t w = image->width, h = image->height;
        EXPECT_EQ(pixelHex(bytes, w, 0, 0), topLeft) << file;
        EXPECT_EQ(pixelHex(bytes, w, w - 1, 0), topRight) << file;
        EXPECT_EQ(pixelHex(bytes, w, w / 2, h / 2), centre) << file;
        EXPECT_EQ(pixelHex(bytes, w, 0, h - 1), bottomLeft) << file;
        EXPECT_EQ(log.find("ERROR"), std::string::npos) << file << "\n" << log;
        imageFreeImageData(image);
        decoded++;
    }
    // Without these totals a missing or shortened reference file would pass, as the loop would
    // simply run fewer times or not at all.
    EXPECT_EQ(decoded, 162);
    EXPECT_EQ(refused, 14);
}

TEST_F(ImageTest, TransformationsAreDescribedInTheInfoLine)
{
    struct Case {
        const char *file;
        const char *description;  // empty: no info line
        const char *details;
    } cases[] = {
        {"basn6a08.png", "", ""},
        {"basn3p08.png", "PNG expanded: palette to RGB, filler to alpha, New details: ", "32x32 8bit RGB NONE COMPRESSION FILTER"},
        {"basn0g02.png", "PNG expanded: gray 2 bit depth to 8 bit, , gray to RGB, filler to alpha, New details: ",
         "32x32 8bit RGB NONE COMPRESSION FILTER"},
        {"basi4a16.png", "PNG expanded: 16 bit depth to 8 bit, gray to RGB, New details: ",
         "32x32 8bit RGB_ALPHA ADAM7 COMPRESSION FILTER"},
        {"tbbn3p08.png", "PNG expanded: palette to RGB, tRNS to alpha, New details: ",
         "32x32 8bit RGB_ALPHA NONE COMPRESSION FILTER"},
    };
    for (const Case &c : cases) {
        std::string path = SUITE + c.file;
        logCaptureStart();
        imageFreeImageData(imageLoadPNG(path.c_str()));
        std::string log = logCaptureStop();
        // This file is already 8-bit RGBA, so nothing is converted and no info line may appear.
        if (!*c.description) {
            EXPECT_EQ(log.find("debugPrintPngInfo"), std::string::npos) << log;
            continue;
        }
        // The closing newline makes the match fail if anything follows the listed details.
        std::string expected = std::string(c.description) + "'" + path + "': " + c.details + "\n";
        EXPECT_NE(log.find(":debugPrintPngInfo():"), std::string::npos) << log;
        EXPECT_NE(log.find(expected), std::string::npos) << "expected " << expected << "in\n" << log;
    }
}

TEST_F(ImageTest, TopLeftOfTheFileIsTheFirstPixelOfTheLastRowAndIsDrawnThere)
{
    writeData("corner.png", readFileBytes(SUITE + "basn2c08.png"));
    Texture *texture = imageProcessImageData("corner.png");
    ASSERT_NE(texture, nullptr);
    // The texture's name is the full path of its file, so it can be loaded again directly.
    ImageData *image = imageLoadPNG(texture->name);
    std::vector<uint8_t> bytes = topDownBytes(image);
    EXPECT_EQ(image->pixels[(size_t)(image->height - 1) * image->width], *(const uint32_t *)bytes.data());
    imageFreeImageData(image);
    // Drawn 1:1 on a 64x64 canvas at (0, 32), the file's top-left pixel lands at the canvas's (0, 63).
    setTexturePosition(texture, 0, 32, 0);
    drawTexture(texture);
    const uint8_t *topLeft = bytes.data();
    // The last four bytes are the bottom-right pixel. The 32x32 picture covers y 32 to 63, so this
    // one lands at (31, 32).
    const uint8_t *bottomRight = bytes.data() + bytes.size() - 4;
    expectPixels("drawn image", {{0, 63, rgba(topLeft[0], topLeft[1], topLeft[2])},
                                 {31, 32, rgba(bottomRight[0], bottomRight[1], bottomRight[2])}});
}

TEST_F(ImageTest, RegistryHandsBackTheSameTextureByNameAndByPath)
{
    writeData("logo.png", readFileBytes(SUITE + "basn6a08.png"));
    logCaptureStart();
    Texture *first = imageProcessImageData("logo.png");
    Texture *again = imageProcessImageData("logo.png");
    std::string path = (root / "data" / "logo.png").generic_string();
    Texture *byPath = imageProcessImageData(path.c_str());
    // The image is already loaded, so this request must not add a second "Loaded image" line to
    // the count below.
    imageLoadImageAsync("logo.png");
    std::string log = logCaptureStop();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(again, first);
    EXPECT_EQ(byPath, first);
    EXPECT_STREQ(first->name, path.c_str());
    EXPECT_EQ(first->width, 32u);
    EXPECT_EQ(first->customHeight, 32u);
    EXPECT_EQ(first->unitTextures[0], first->id);
    EXPECT_EQ(countOccurrences(log, "Loaded image '" + path + "' (32x32)"), 1) << log;
    // Without worker threads a queued load does nothing; the script's own load then loads it.
    writeData("queued.png", readFileBytes(SUITE + "basn0g08.png"));
    imageLoadImageAsync("queued.png");
    // The lookup uses the full path because that is the name textures are registered under.
    EXPECT_EQ(getTextureFromMemory((root / "data" / "queued.png").generic_string().c_str()), nullptr);
    EXPECT_NE(imageProcessImageData("queued.png"), nullptr);
}

TEST_F(ImageTest, HostileFilesAreRefusedWithAReason)
{
    std::string good = readFileBytes(SUITE + "basn2c08.png");
    std::string huge = good;
    // Byte 16 is the high byte of the width: 8 signature bytes, 4 of chunk length and 4 of chunk
    // type come before it.
    huge[16] = 0x7f;  // width 0x7f000020 in the header, with its checksum left wrong
    std::string hugeChecked = readFileBytes(SUITE + "basn2c08.png");
    // Width 100000 with a correct checksum: larger than any texture the driver takes.
    const unsigned char header[] = {'I', 'H', 'D', 'R', 0, 1, 0x86, 0xa0, 0, 0, 0, 32, 8, 2, 0, 0, 0};
    // Overwrites the chunk type and its 13 data bytes, 17 in all from offset 12, which puts the
    // checksum at offset 29. The width bytes 0, 1, 0x86, 0xa0 are 100000. At 32 rows that is
    // 3200000 pixels, within the default pixel budget, so the texture size is what refuses it.
    hugeChecked.replace(12, sizeof(header), (const char *)header, sizeof(header));
    uint32_t crc = crc32Of(header, sizeof(header));
    const char crcBytes[] = {(char)(crc >> 24), (char)(crc >> 16), (char)(crc >> 8), (char)crc};
    hugeChecked.replace(12 + sizeof(header), 4, crcBytes, 4);
    struct Case {
        const char *file;
        std::string contents;
        const char *reason;
    } cases[] = {
        {"truncated.png", good.substr(0, good.size() / 2), "ERROR: PNG error in '"},
        {"empty.png", "", "ERROR: PNG error in '"},
        {"text.png", "not a picture at all", "ERROR: PNG error in '"},
        {"badcrc.png", huge, "ERROR: PNG error in '"},
        {"wide.png", hugeChecked, "larger than the maximum texture size"},
    };
    for (const Case &c : cases) {
        writeData(c.file, c.contents);
        logCaptureStart();
        Texture *texture = imageProcessImageData(c.file);
        std::string log = logCaptureStop();
        EXPECT_EQ(texture, nullptr) << c.file;
        EXPECT_NE(log.find(c.reason), std::string::npos) << c.file << "\n" << log;
        std::string path = (root / "data" / c.file).generic_string();
        // The specific reason is followed by a general warning that names the full path.
        EXPECT_NE(log.find("WARNING: Couldn't load image '" + path + "'!"), std::string::npos) << log;
    }
    logCaptureStart();
    // A file that isn't found is reported by the name as given, since there is no resolved path to
    // show.
    EXPECT_EQ(imageProcessImageData("missing.png"), nullptr);
    std::string log = logCaptureStop();
    EXPECT_NE(log.find("Couldn't find file 'missing.png'!"), std::string::npos) << log;
    EXPECT_NE(log.find("Couldn't load image '"), std::string::npos) << log;
}

TEST_F(ImageTest, OversizedFilesAreRefusedWithSmallPeakMemory)
{
#ifndef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "allocations are watched through the sanitizer's hooks";
#else
    // Static, so repeating the test in one process doesn't install the hooks twice.
    static bool installed = __sanitizer_install_malloc_and_free_hooks(AllocationWatch::onMalloc,
                                                                      AllocationWatch::onFree) != 0;
    ASSERT_TRUE(installed);
    std::string pixel = pngChunk("IDAT", std::string(8, '\0'), 8);  // refused before any pixel is read
    std::string end = pngChunk("IEND", "", 0);
    // 792 bytes: a text chunk claiming 0x7fffffff bytes after a 1x1 header.
    std::string text = pngStart(1, 1) + pngChunk("tEXt", "Comment" + std::string(1, '\0') + std::string(739, 'x'),
                                                 0x7fffffffu);
    // 8 signature bytes, 25 for the header chunk and 759 for the text chunk (12 of framing, 747 of
    // data).
    ASSERT_EQ(text.size(), 792u);
    struct Case {
        const char *file;
        std::string contents;
        const char *reason;
    } cases[] = {
        {"text.png", text, "ERROR: PNG error in '"},
        {"square.png", pngStart(16384, 16384) + pixel + end,
         "is 16384x16384, 268435456 pixels, above the limit of 67108864 pixels (--maxImagePixels)"},
        {"wide.png", pngStart(1u << 30, 1) + pixel + end, "ERROR: PNG error in '"},
    };
    for (const Case &c : cases) {
        writeData(c.file, c.contents);
        std::string path = (root / "data" / c.file).generic_string();
        // Starts every case from zero while the hooks are still idle.
        AllocationWatch::largest = AllocationWatch::live = AllocationWatch::peak = 0;
        AllocationWatch::watching = true;
        logCaptureStart();
        ImageData *image = imageLoadPNG(path.c_str());
        std::string log = logCaptureStop();
        // Stops counting before the checks, whose own strings would otherwise be included.
        AllocationWatch::watching = false;
        EXPECT_EQ(image, nullptr) << c.file;
        imageFreeImageData(image);
        EXPECT_NE(log.find(c.reason), std::string::npos) << c.file << "\n" << log;
        // One refusal must give one error line, not a chain of them.
        EXPECT_EQ(countOccurrences(log, "ERROR:"), 1) << log;
        // Limits of 1 MiB for a block and 4 MiB in total. Decoding the 16384x16384 case to RGBA
        // would take 1 GiB, so passing shows the size is refused before pixel memory is reserved.
        EXPECT_LT(AllocationWatch::largest.load(), (size_t)1 << 20) << c.file;
        EXPECT_LT(AllocationWatch::peak.load(), (size_t)4 << 20) << c.file;
    }
#endif
}

TEST_F(ImageTest, PixelBudgetCanBeSet)
{
    std::string path = SUITE + "basn6a08.png";  // 32x32
    // One below the 1024 pixels of the file. The second load, with the limit at exactly 1024, must
    // succeed: the limit itself is still allowed.
    imageSetMaxPixels(32 * 32 - 1);
    logCaptureStart();
    EXPECT_EQ(imageLoadPNG(path.c_str()), nullptr);
    std::string log = logCaptureStop();
    EXPECT_NE(log.find("is 32x32, 1024 pixels, above the limit of 1023 pixels"), std::string::npos) << log;
    imageSetMaxPixels(32 * 32);
    ImageData *image = imageLoadPNG(path.c_str());
    EXPECT_NE(image, nullptr);
    imageFreeImageData(image);
    // The limit isn't tied to an image, so the default is put back for the tests that follow.
    imageSetMaxPixels(IMAGE_MAX_PIXELS_DEFAULT);
}

TEST_F(ImageTest, EmptyTexturesForFrameBuffers)
{
    struct Case {
        // Filter 1 gives GL_NEAREST for a colour texture but GL_LINEAR for a depth texture, so the
        // expected result depends on the format too.
        int filter;
        GLenum format;
        GLint minFilter;
    } cases[] = {{0, GL_RGBA, GL_LINEAR}, {1, GL_RGBA, GL_NEAREST}, {7, GL_RGBA, GL_NEAREST_MIPMAP_LINEAR},
                 {1, GL_DEPTH_COMPONENT, GL_LINEAR}};
    for (const Case &c : cases) {
        Texture *texture = imageCreateTexture("target", c.filter, c.format, 20, 10);
        EXPECT_EQ(texture->width, 20u);
        EXPECT_EQ(texture->customHeight, 10u);
        EXPECT_EQ(texture->unitTextures[0], texture->id);
        glBindTexture(GL_TEXTURE_2D, texture->id);
        // A failed query leaves its variable untouched, and zero matches none of the expected
        // values.
        GLint minFilter = 0, width = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glBindTexture(GL_TEXTURE_2D, 0);
        EXPECT_EQ(minFilter, c.minFilter) << c.filter;
        EXPECT_EQ(width, 20);
    }
}

}  // namespace
