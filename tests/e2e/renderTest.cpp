/*
 * Runs the demo engine as a separate process on a throwaway data tree and judges it by its window
 * pixels, log and exit status. The first test writes a small script and hand-built PNG images,
 * starts the demo, reads pixels while it is still running, then waits for its end and counts the
 * error lines. The second plays the bundled effects on a copy of the real data and searches the
 * finished log. The PNG helpers build on one another: the image writer wraps its data in chunks,
 * which take their length and checksum from the byte helpers.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "demoRun.h"
#include "glContext.h"
#include "logCapture.h"

namespace {

// CRC-32 (the zlib polynomial) of a byte run.
uint32_t crc32Of(const std::string &bytes)
{
    // The register starts as all ones and is inverted at the end, as PNG readers expect; without
    // both steps a chunk's checksum would not match.
    uint32_t crc = 0xffffffffu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; bit++) {
            // Subtracting the low bit from zero gives a mask of all ones or all zeros, so the
            // polynomial is applied only when the bit shifted out is 1.
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
        }
    }
    return ~crc;
}

// Big-endian 32-bit bytes.
std::string be32(uint32_t value)
{
    return {(char)(value >> 24), (char)(value >> 16), (char)(value >> 8), (char)value};
}

// A PNG chunk with its length and checksum.
std::string chunk(const std::string &kind, const std::string &body)
{
    // The checksum covers the chunk's name and body but not its length.
    return be32((uint32_t)body.size()) + kind + body + be32(crc32Of(kind + body));
}

// A width x height 8-bit RGB PNG of one colour, its pixels in one stored deflate block.
std::string solidPng(int width, int height, uint8_t r, uint8_t g, uint8_t b)
{
    std::string raw;
    for (int y = 0; y < height; y++) {
        // Each row opens with filter type 0, meaning its pixels are stored unchanged. A 4-pixel
        // row is thus 1 + 4 * 3 = 13 bytes, and four rows make 52.
        raw += '\0';
        for (int x = 0; x < width; x++) {
            raw += {(char)r, (char)g, (char)b};
        }
    }
    // Adler-32 of the uncompressed bytes, which ends the zlib stream. The second sum adds the
    // first after its update: bytes 0 and 255 give a = 1, s = 1, then a = 256, s = 257.
    uint32_t a = 1, s = 0;
    for (unsigned char byte : raw) {
        a = (a + byte) % 65521;
        s = (s + a) % 65521;
    }
    // A stored block holds its length in 16 bits, low byte first, then the complement: 52 becomes
    // 34 00 CB FF in hex. The rows must therefore total at most 65535 bytes.
    uint16_t length = (uint16_t)raw.size();
    std::string zlib = std::string("\x78\x01\x01", 3) + (char)(length & 255) + (char)(length >> 8) +
                       (char)(~length & 255) + (char)((uint16_t)~length >> 8) + raw + be32(s << 16 | a);
    // The explicit count 5 keeps the zero bytes, at which a plain C string would end.
    std::string header = be32(width) + be32(height) + std::string("\x08\x02\x00\x00\x00", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", zlib) + chunk("IEND", "");
}

// The bad calls sit mostly in init, so they happen once. In run, the red image fills the frame
// buffer, whose colour texture is then drawn at half the screen's width.
const char SCENE[] = R"(
var tex, fbo, odd;
Scene = {
    init: function () {
        tex = imageLoadImage("solid.png");
        fbo = fboInit("pass");
        fboGenerateFramebuffer(fbo.ptr);
        fbo = fboInit("pass");
        odd = loadObjectBasicShape("odd", "SPHERE!");
        drawTexture(null);
        setTextureUnitTexture(tex.ptr, 9, tex.ptr);
        fboSetRenderDimensions(fbo.ptr, 2, 1);
        drawObject();
        imageLoadImage("corrupt.png");
    },
    run: function () {
        fboBind(fbo.ptr);
        fboUpdateViewport(fbo.ptr);
        setTextureSizeToScreenSize(tex.ptr);
        drawTexture(tex.ptr);
        fboBind();
        fboUpdateViewport();
        var color = fbo.color.ptr;
        setCustomDimensionToTexture(color, getScreenWidth() / 2, getScreenHeight());
        drawTexture(color);
        drawObject(odd.ptr);
        debugPrint("frame drawn");
    }
};
)";

// The error lines the scene's bad calls must give, each once.
const char *const REFUSALS[] = {
    "ERROR: Unknown type object type! name:'odd', type:'SPHERE!'",
    "ERROR: drawTexture: argument 1 'null' is not a live texture pointer, call ignored!",
    "ERROR: setTextureUnitTexture: argument 2 '9' is not a number from 0 to 3, call ignored!",
    "ERROR: fboSetRenderDimensions: fractions 2, 1 are outside (0, 1], call ignored!",
    "ERROR: drawObject: argument 1 'undefined' is not a live 3D object pointer, call ignored!",
    "ERROR: PNG error in '",
    "ERROR: Object 'odd' not drawn: no 3DS model is loaded",
};

TEST(Render, FrameBufferPassReachesTheScreenAndBadCallsAreRefused)
{
    DemoTree tree("render");
    tree.write("data/js/scene.js", SCENE);
    tree.write("data/solid.png", solidPng(4, 4, 255, 0, 0));
    // 40 bytes keep the 8-byte signature, the whole 25-byte header chunk and 7 bytes of the data
    // chunk, so reading fails after a valid header.
    tree.write("data/corrupt.png", solidPng(4, 4, 0, 255, 0).substr(0, 40));
    tree.start({"--noMenu", "--muteSound", "--verbose", "--resolution", "128x72"});
    ASSERT_TRUE(tree.waitForOutput("frame drawn")) << tree.output();
    // The screen is 128 wide, so the half-width picture ends at x = 64: red at 10 and 54, black at
    // 74 and 120. Had the first pass gone straight to the window, the right half would be red too.
    EXPECT_EQ(demoWindowPixel(10, 36), rgba(255, 0, 0));
    EXPECT_EQ(demoWindowPixel(54, 10), rgba(255, 0, 0));
    EXPECT_EQ(demoWindowPixel(74, 36), rgba(0, 0, 0));
    EXPECT_EQ(demoWindowPixel(120, 60), rgba(0, 0, 0));
    EXPECT_EQ(tree.wait(), 0);
    std::string output = tree.output();
    for (const char *line : REFUSALS) {
        // The undrawn object is requested on every frame, yet its message must appear once.
        EXPECT_EQ(countOccurrences(output, line), 1) << line << "\n" << output;
    }
    // The total must equal the list's size, so an error outside the list also fails the test.
    EXPECT_EQ(countOccurrences(output, "ERROR: "), (int)(sizeof(REFUSALS) / sizeof(REFUSALS[0]))) << output;
    EXPECT_EQ(output.find("OpenGL ERROR"), std::string::npos);
    EXPECT_NE(output.find("System deinitialized successfully"), std::string::npos);
}

TEST(Render, BundledDemoEffectsRunAndEndCleanly)
{
    DemoTree tree;
    std::filesystem::copy(std::string(SOURCE_DIR) + "/data", tree.path("data"),
                          std::filesystem::copy_options::recursive);
    // The bundled effects, one second each, with the shader programs and helpers they use, and a
    // hand-over from the title to the coast through its frame buffer.
    tree.write("data/js/demo.js", R"(
var Demo = {
    settings: function () { setWindowScreenAreaAspectRatio(16, 9); setPlaylistLength("0:05"); },
    timeline: function () {
        evalFile("data/js/shaders.js");
        DemoShaders.declare();
        evalFile("data/js/fades.js");
        evalFile("data/js/sky.js");
        evalFile("data/js/glow.js");
        evalFile("data/js/lettering.js");
        Fades.handovers = [{at: "0:00.5", length: 0.5, to: "coast", wipe: 1}];
        var scenes = [["title", "0:00", "#0:01"], ["coast", "0:00.5", "#0:02"], ["beacon", "0:02", "#0:03"],
                      ["fireworks", "0:03", "#0:04"], ["credits", "0:04", "#0:05"]];
        for (var i = 0; i < scenes.length; i++) {
            addPlayerEffect(scenes[i][0], "data/js/effects/" + scenes[i][0] + ".js");
            addPlayerScene("", scenes[i][0], scenes[i][0], scenes[i][1], scenes[i][2]);
        }
        addPlayerEffect("fade", "data/js/effects/fade.js");
        addPlayerScene("", "fade.coast", "fade", "0:00.5", "0:00.5");
    }
};)");
    DemoResult result = tree.run({"--noMenu", "--muteSound", "--verbose", "--resolution", "320x180"});
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output.find("ERROR"), std::string::npos) << result.output;
    // A log free of errors could also come from effects that never ran; these lines show that
    // images, frame buffers and models were really set up.
    for (const char *line : {"Loaded image '", "Initializing FBO 'handover' (320x180)",
                             "Initializing FBO 'fireworks.glow' (320x180)", "Deinitializing FBO 'fireworks.glow'",
                             "Cleaning 'fireworks.blur.color.fbo'", "data/models/lighthouse.3ds bounding box - min x:-3.20, y:-3.20, z:-0.60 max x:3.20, y:3.20, z:4.15",
                             "Generating vertex data. file:'", "node:'lamp', faces:'24'"}) {
        EXPECT_NE(result.output.find(line), std::string::npos) << line;
    }
}

}  // namespace
