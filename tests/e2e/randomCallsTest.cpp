#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "demoRun.h"
#include "logCapture.h"

namespace fs = std::filesystem;

namespace {

// An effect that calls script functions picked at random, with arguments picked at random from
// numbers at the edges, strings, null, undefined, arrays, objects, functions and the pointers of
// every kind of engine object, 300 calls a frame. Functions that rebuild the timeline are left out.
const char *const CHAOS_LIBRARY = R"(
var Utils = { debugPrintStackTrace: function () {} };
var Settings = {
    processDemoScript: function () { setPlaylistLength("0:04"); },
    processPlayer: function () { addPlayerEffect("chaos", "data/js/chaos.js"); addPlayerScene("", "chaos", "chaos", "0:00", "0:04"); }
};
var seed = SEED;
function next() { seed = (seed * 1103515245 + 12345) & 0x7fffffff; return seed; }
var pool = [];
var names = [];
var skip = { evalFile: 1, addPlayerEffect: 1, addPlayerScene: 1, setPlaylistLength: 1, readFile: 0 };
var Effect = {
    init: function (name) {
        var t = imageLoadImage("pic.png"), f = fboInit("f"), s = loadObjectBasicShape("s", "CUBE");
        var m = loadObject("model.3ds"), sp = loadSplineContainerFromFile("spline.dat");
        var tr = syncEditorGetTrack("tr");
        pool = [0, 1, -1, 2, 3, 7, 8, 64, 0.5, -0.5, 1e9, -1e9, NaN, Infinity, -Infinity, 2147483647, -2147483648,
                4294967295, "", "x", "GLOBALS", "pic.png", "../../etc/passwd", "1920x1080", null, undefined, true, false,
                [], [1, 2, 3], [0.5, 0.5, 0.5, 0.5], {}, t, f, s, m, sp, tr, function () {}];
        [t, f, s, m, sp, tr].forEach(function (o) { if (o && o.ptr !== undefined) pool.push(o.ptr); if (o && o.color) pool.push(o.color.ptr); });
        var g = (function () { return this; })();
        for (var n in g) { if (typeof g[n] === "function" && !skip[n] && n !== "next") names.push(n); }
        names.sort();
        debugPrint("functions: " + names.length);
    },
    run: function (name) {
        for (var i = 0; i < 300; i++) {
            var fn = names[next() % names.length];
            var argc = next() % 8, args = [];
            for (var a = 0; a < argc; a++) args.push(pool[next() % pool.length]);
            try { (function () { return this; })()[fn].apply(null, args); } catch (e) {}
        }
    },
    deinit: function (name) {}
};
)";

// Every script function called with hostile arguments never crashes the engine or trips the
// sanitizers: each wrong call is refused and the demo plays to its end.
TEST(RandomScriptCalls, NeverEndTheDemo)
{
    for (const char *seed : {"12345", "777"}) {
        DemoTree tree;
        fs::create_directories(tree.path("data"));
        fs::copy_file(std::string(SOURCE_DIR) + "/tests/fixtures/pngsuite/basn2c08.png", tree.path("data/pic.png"));
        fs::copy_file(std::string(SOURCE_DIR) + "/data/models/beacon.3ds", tree.path("data/model.3ds"));
        fs::copy_file(std::string(SOURCE_DIR) + "/data/splines/boat.dat", tree.path("data/spline.dat"));
        std::string library = CHAOS_LIBRARY;
        library.replace(library.find("SEED"), 4, seed);
        tree.write("data/js/engine.js", library);
        tree.write("data/js/chaos.js", "");
        DemoResult result = tree.run({"--noMenu", "--muteSound", "--resolution", "160x90"}, 120);
        std::string tail = result.output.substr(result.output.size() > 4000 ? result.output.size() - 4000 : 0);
        EXPECT_EQ(result.status, 0) << "seed " << seed << "\n" << tail;
        EXPECT_EQ(result.output.find("Sanitizer"), std::string::npos) << "seed " << seed;
        EXPECT_EQ(result.output.find("runtime error"), std::string::npos) << "seed " << seed;
        EXPECT_EQ(result.output.find("eval failed"), std::string::npos) << "the effect itself ran: " << tail;
        EXPECT_GT(countOccurrences(result.output, "call ignored"), 1000) << "the calls reached the engine";
    }
}

}  // namespace
