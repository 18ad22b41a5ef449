// The guide's music example captured: a frame that follows the music analysis is the same whatever
// time the capture started from, and whether the song was analysed on a worker or not.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "demoRun.h"
#include "fileBytes.h"
#include "logCapture.h"

namespace {

// Captures the music example at 8 frames a second (steps exact in binary) from start to end.
DemoResult captureMusic(const DemoTree &tree, const std::string &directory, const char *start, const char *end,
                        std::vector<std::string> extra = {})
{
    std::vector<std::string> args = {"--noMenu", "--resolution", "128x72", "--captureFps", "8", "--capture",
                                     directory, "--changePosition", start, "--captureEnd", end};
    args.insert(args.end(), extra.begin(), extra.end());
    return tree.run(args, 120);
}

TEST(AnalysisDemo, AFrameIsTheSameFromAnyStartAndOnWorkersOrNot)
{
    DemoTree tree;
    tree.addDocsExample("music");
    DemoResult fromOne = captureMusic(tree, tree.path("fromOne"), "0:01", "0:01.5", {"--verbose"});
    ASSERT_EQ(fromOne.status, 0) << fromOne.output;
    ASSERT_NE(fromOne.output.find("analysed in"), std::string::npos) << fromOne.output;
    DemoResult earlier = captureMusic(tree, tree.path("earlier"), "0:00.75", "0:01.5");
    ASSERT_EQ(earlier.status, 0) << earlier.output;
    DemoResult workers = captureMusic(tree, tree.path("workers"), "0:01", "0:01.5", {"--threadCount", "2"});
    ASSERT_EQ(workers.status, 0) << workers.output;
    // Frame 0 from 1 s and frame 2 from 0.75 s are both at 1 s; then 1.125 s, 1.25 s and 1.375 s.
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        char name[32], shifted[32];
        snprintf(name, sizeof(name), "/frame_%05d.png", i);
        snprintf(shifted, sizeof(shifted), "/frame_%05d.png", i + 2);
        std::string frame = readFileBytes(tree.path("fromOne") + name);
        ASSERT_FALSE(frame.empty());
        EXPECT_EQ(readFileBytes(tree.path("earlier") + shifted), frame) << "started earlier";
        EXPECT_EQ(readFileBytes(tree.path("workers") + name), frame) << "analysed on a worker";
    }
    EXPECT_NE(readFileBytes(tree.path("fromOne/frame_00000.png")), readFileBytes(tree.path("fromOne/frame_00001.png")))
        << "the picture follows the music";
}

// The song is resolved once for the analysis that starts with the start-up and the load that waits
// for it: a missing song is one warning, and the demo plays without its values.
TEST(AnalysisDemo, AMissingSongIsReportedOnceAndTheDemoPlays)
{
    DemoTree tree;
    tree.addDocsExample("music");
    std::filesystem::remove(tree.path("data/music/harbor.ogg"));
    DemoResult run = tree.run({"--noMenu", "--muteSound", "--verbose", "--resolution", "128x72", "--changePosition", "0:03.5"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(countOccurrences(run.output, "Couldn't find file 'data/music/harbor.ogg'"), 1) << run.output;
    EXPECT_EQ(countOccurrences(run.output, "ERROR:"), 0) << run.output;
}

}  // namespace
