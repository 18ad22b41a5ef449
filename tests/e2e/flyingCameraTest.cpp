// The guide's camera example in tool mode, flown with a held arrow key and keyed with one press of
// K: all six camera tracks get a key at the current row, saved on quitting, and a released run
// plays the flown camera from them.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <string>
#include <vector>

#include "demoRun.h"
#include "fileBytes.h"
#include "logCapture.h"
#include "xInput.h"

namespace {

constexpr int WIDTH = 320, HEIGHT = 180;
constexpr int KEY_X = DEMO_WINDOW_X + WIDTH / 2, KEY_Y = DEMO_WINDOW_Y + HEIGHT / 2;
const char *const CAMERA_TRACKS[] = {"cam.x", "cam.y", "cam.z", "look.x", "look.y", "look.z"};

// The keys of a track file: rows and values.
struct Key {
    int row;
    float value;
};

std::vector<Key> trackKeys(const std::string &bytes)
{
    std::vector<Key> keys;
    for (size_t at = 4; at + 9 <= bytes.size(); at += 9) {
        Key key;
        memcpy(&key.row, &bytes[at], 4);
        memcpy(&key.value, &bytes[at + 4], 4);
        keys.push_back(key);
    }
    return keys;
}

// A few pixels across the window, to see the picture change.
std::vector<uint32_t> samples()
{
    std::vector<uint32_t> pixels;
    for (int y = 1; y < 6; y++) {
        for (int x = 1; x < 6; x++) {
            pixels.push_back(demoWindowPixel(x * WIDTH / 6, y * HEIGHT / 6));
        }
    }
    return pixels;
}

TEST(FlyingCamera, AHeldArrowFliesTheCameraAndOnePressOfKKeysAllSixTracks)
{
    DemoTree tree;
    tree.addDocsExample("camera");
    tree.start({"--data", tree.path("data"), "--tool", "--noMenu", "--muteSound", "--resolution",
                std::to_string(WIDTH) + "x" + std::to_string(HEIGHT)});
    ASSERT_TRUE(tree.waitForOutput("Demo started.")) << tree.output();
    ASSERT_TRUE(xSendControlKey(KEY_X, KEY_Y, "3"));
    ASSERT_TRUE(tree.waitForOutput("Demo paused.")) << tree.output();
    ASSERT_TRUE(xSendControlKey(KEY_X, KEY_Y, "Home"));  // row 0: the camera far out, looking at the middle
    std::vector<uint32_t> before = samples();
    // Held, the up arrow flies the camera forward frame by frame, paused as the demo is.
    ASSERT_TRUE(xSendKeyState(KEY_X, KEY_Y, "Up", true));
    std::vector<uint32_t> flown = before;
    for (int i = 0; i < 100 && flown == before; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        flown = samples();
    }
    ASSERT_TRUE(xSendKeyState(KEY_X, KEY_Y, "Up", false));
    EXPECT_NE(flown, before) << "the picture moves while the key is held";
    // K held until the script has keyed the camera (a frame must see it down).
    ASSERT_TRUE(xSendKeyState(KEY_X, KEY_Y, "k", true));
    ASSERT_TRUE(tree.waitForOutput("Camera keyed: eye 0, ")) << tree.output();
    ASSERT_TRUE(xSendKeyState(KEY_X, KEY_Y, "k", false));
    ASSERT_TRUE(xSendKey(KEY_X, KEY_Y, "Escape"));
    EXPECT_EQ(tree.wait(), 0) << tree.output();
    EXPECT_NE(tree.output().find("saved 6 of 6 changed tracks on quitting"), std::string::npos) << tree.output();
    EXPECT_EQ(countOccurrences(tree.output(), "ERROR"), 0) << tree.output();

    // Row 0 of each track now holds where the camera was flown: forward along the view, the eye and
    // the target moved by the same step, which was more than nothing.
    float eye[3], target[3];
    for (int i = 0; i < 6; i++) {
        std::vector<Key> keys = trackKeys(readFileBytes(tree.path(std::string("data/sync/sync_") + CAMERA_TRACKS[i] + ".track")));
        ASSERT_FALSE(keys.empty()) << CAMERA_TRACKS[i];
        EXPECT_EQ(keys[0].row, 0) << CAMERA_TRACKS[i];
        (i < 3 ? eye : target)[i % 3] = keys[0].value;
    }
    // From (0, 6, 14) looking at (0, 0.5, 0): the eye came nearer the middle.
    EXPECT_LT(eye[2], 14.0f);
    EXPECT_GT(eye[2], target[2]);
    EXPECT_NEAR(eye[0], 0.0f, 1e-4);
}

}  // namespace
