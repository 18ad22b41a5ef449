#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "demoRun.h"
#include "logCapture.h"

namespace {

// The bundled fireworks and coast drawing, one second each, on a copy of the demo's data: the
// fireworks from where the demo has them, so that their sparks burst and their callbacks run.
TEST(ParticleDemo, FireworksAndCoastRunWithoutErrors)
{
    DemoTree tree;
    std::filesystem::copy(std::string(SOURCE_DIR) + "/data", tree.path("data"),
                          std::filesystem::copy_options::recursive);
    tree.write("data/js/demo.js", R"(
var Demo = {
    settings: function () { setWindowScreenAreaAspectRatio(16, 9); setPlaylistLength("0:39.5"); },
    timeline: function () {
        evalFile("data/js/shaders.js");
        DemoShaders.declare();
        evalFile("data/js/fades.js");
        evalFile("data/js/sky.js");
        evalFile("data/js/glow.js");
        addPlayerEffect("fireworks", "data/js/effects/fireworks.js");
        addPlayerScene("", "fireworks", "fireworks", "0:37.5", "0:01");
        addPlayerEffect("coast", "data/js/effects/coast.js");
        addPlayerScene("", "coast", "coast", "0:38.5", "0:01");
    }
};)");
    DemoResult result =
        tree.run({"--noMenu", "--muteSound", "--verbose", "--resolution", "320x180", "--changePosition", "0:37.5"});
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output.find("ERROR"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("System deinitialized successfully"), std::string::npos);
}

}  // namespace
