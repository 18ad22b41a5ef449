// SIGTERM and SIGINT end the engine the usual way in every phase: status 0, one line naming the
// signal, and a run that ends within a bound however busy the phase was.
#include <csignal>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "demoRun.h"
#include "logCapture.h"

namespace {

constexpr int END_SECONDS_MAX = 20;  // a run still going this long after the signal ignored it

// A script library whose settings and effect each print a line and then keep the engine busy for a
// moment, so that a signal can arrive while start-up or loading is under way.
std::string engineScript(const std::string &settingsBusy, const std::string &initBusy)
{
    const std::string BUSY = "var until = Date.now() + 1500; while (Date.now() < until) {}";
    return "var Settings = {\n"
           "    processDemoScript: function () { debugPrint('settings run'); " +
           (settingsBusy.empty() ? "" : BUSY) +
           " setPlaylistLength('0:30'); },\n"
           "    processPlayer: function () {\n"
           "        addPlayerEffect('e', 'data/js/effect.js');\n"
           "        addPlayerScene('', 's', 'e', '0:00', '0:30');\n"
           "    }\n"
           "};\n"
           "var Effect = { init: function (n) { debugPrint('effect loading'); " +
           (initBusy.empty() ? "" : BUSY) +
           " }, run: function (n) {}, deinit: function (n) {} };\n"
           "var Utils = { debugPrintStackTrace: function () {} };\n";
}

TEST(StopSignal, EndsTheEngineCleanlyInEveryPhase)
{
    const struct {
        const char *phase;
        std::vector<std::string> args;
        bool busySettings, busyInit;
        const char *waitFor;  // the line that tells the phase has begun
        int number;
        const char *name;
    } PHASES[] = {
        {"start-up", {"--noMenu", "--verbose"}, true, false, "settings run", SIGTERM, "SIGTERM"},
        {"menu", {"--verbose"}, false, false, "SDL menu initialization...", SIGINT, "SIGINT"},
        {"loading", {"--noMenu", "--verbose"}, false, true, "effect loading", SIGTERM, "SIGTERM"},
        {"demo loop", {"--noMenu", "--tool"}, false, false, "Demo started.", SIGINT, "SIGINT"},
        {"spline editor", {"--noMenu", "--verbose", "--splineEditor"}, false, false, "Editor started.", SIGTERM,
         "SIGTERM"},
    };
    for (const auto &phase : PHASES) {
        DemoTree tree;
        tree.write("data/js/engine.js", engineScript(phase.busySettings ? "busy" : "", phase.busyInit ? "busy" : ""));
        tree.write("data/js/effect.js", "");
        std::vector<std::string> args = phase.args;
        args.insert(args.end(), {"--resolution", "64x48"});
        tree.start(args);
        ASSERT_TRUE(tree.waitForOutput(phase.waitFor)) << phase.phase << "\n" << tree.output();
        tree.signal(phase.number);
        EXPECT_EQ(tree.wait(END_SECONDS_MAX), 0) << phase.phase << "\n" << tree.output();
        std::string log = tree.output();
        EXPECT_EQ(countOccurrences(log, std::string("Stop signal ") + phase.name + " received: the engine ends"), 1)
            << phase.phase << "\n" << log;
        EXPECT_EQ(countOccurrences(log, "ERROR: "), 0) << phase.phase << "\n" << log;
    }
}

}  // namespace
