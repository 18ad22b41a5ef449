#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "demoRun.h"
#include "logCapture.h"

namespace {

// The bundled fireworks and sketch effects, one second each, on a copy of the demo's data.
TEST(ParticleDemo, FireworksAndSketchRunWithoutErrors)
{
    DemoTree tree;
    std::filesystem::copy(std::string(SOURCE_DIR) + "/data", tree.path("data"),
                          std::filesystem::copy_options::recursive);
    tree.write("data/js/demo.js", R"(
var Demo = {
    settings: function () { setWindowScreenAreaAspectRatio(16, 9); setPlaylistLength("0:02"); },
    timeline: function () {
        addPlayerEffect("fireworks", "data/js/effects/fireworks.js");
        addPlayerScene("", "fireworks", "fireworks", "0:00", "0:01");
        addPlayerEffect("sketch", "data/js/effects/sketch.js");
        addPlayerScene("", "sketch", "sketch", "0:01", "0:01");
    }
};)");
    DemoResult result = tree.run({"--noMenu", "--muteSound", "--verbose", "--resolution", "320x180"});
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output.find("ERROR"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("System deinitialized successfully"), std::string::npos);
}

}  // namespace
