// The music analysis beside the loading: on a worker thread when there are workers, else on a
// thread of its own; the main thread takes its result over once it has finished (also under
// ThreadSanitizer).
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "fileBytes.h"
#include "logCapture.h"
#include "scriptedDemo.h"
#include "system/audio/analysis.h"
#include "system/audio/wav.h"
#include "system/thread/thread.h"

namespace {

constexpr int RATE = 22050;

std::atomic<int> finished{0};  // analyses that told they had finished

// Two seconds of a 440 Hz tone of amplitude 0.5.
std::string toneWav()
{
    std::vector<short> samples(2 * RATE, 0);
    for (size_t i = 0; i < samples.size(); i++) {
        samples[i] = (short)(16384 * sin(6.283185307179586 * 440 * (double)i / RATE));
    }
    return monoWavBytes(samples, RATE);
}

TEST(AnalysisBesideTheLoading, TheSongIsAnalysedOffTheMainThreadWithOrWithoutWorkers)
{
    ScriptedDemo demo;
    demo.write("data/music/song.wav", toneWav());
    demo.writeDemo("", "");
    demo.start();
    ASSERT_EQ(loadOpenGlMainContext(), 1);
    for (unsigned workers : {2u, 0u}) {
        SCOPED_TRACE(workers);
        analysisReset();
        threadInit(workers);
        threadQueueInit();
        logCaptureStart();
        finished = 0;
        EXPECT_EQ(analysisStart(demo.path("data/music/song.wav").c_str(), [] { finished++; }), 1);
        threadWaitAsyncCalls();
        threadQueueDeinit();
        analysisWait();
        std::string log = logCaptureStop();
        threadDeinit();
        size_t line = log.find("analysed in");
        ASSERT_NE(line, std::string::npos) << log;
        size_t prefix = log.rfind('[', line);
        char mainThread[32];
        snprintf(mainThread, sizeof(mainThread), "] %X ", (unsigned)threadGetId());
        EXPECT_EQ(log.substr(prefix, line - prefix).find(mainThread), std::string::npos) << log;
        EXPECT_EQ(finished, 1);
        ASSERT_NE(analysisGet(), nullptr);
        EXPECT_NEAR(analysisGetLoudness(1.0f), 0.5 / sqrt(2.0), 0.01);
    }
    analysisReset();
}

}  // namespace
