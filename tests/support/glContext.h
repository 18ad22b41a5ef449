// A real window with an OpenGL context for GL tests (under Xvfb when headless).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// Opens a new window of width x height with a new GL context (closing the one a test before opened).
void glTestOpen(int width = 64, int height = 64);

// The fixture of GL tests: the engine's modules are reset first, then a new window opens (every
// test gets its own window and context; the reset clears the window settings the opening sets).
class GlTest : public testing::Test {
protected:
    explicit GlTest(int width = 64, int height = 64, int verbose = 1) : width(width), height(height), verbose(verbose) {}
    void SetUp() override;
    // Lets the new window's own events (focus, key map) pass, so that a test's own events come first.
    static void drainWindowEvents();
    int width, height, verbose;
};
// Fails the running test when the GL state that engine functions give back (stacks, client
// arrays, bound buffer, frame buffer and program, active units) differs from the state
// glTestOpen found in the new context; the failure names each state.
void glTestExpectStateGivenBack();
// Reads back the RGBA pixel at x, y (from the bottom left) of the back buffer.
uint32_t glTestPixel(int x, int y);
// Reads back the whole window as RGBA rows, bottom row first.
std::vector<uint8_t> glTestReadPixels(int width, int height);
// Packs r, g, b, a into the value glTestPixel returns.
constexpr uint32_t rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
{
    return (uint32_t)r << 24 | (uint32_t)g << 16 | (uint32_t)b << 8 | a;
}
