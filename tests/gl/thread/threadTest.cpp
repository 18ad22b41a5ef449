/*
 * Checks the engine's worker threads on a real GL context: jobs are spread over queues, finish
 * before a wait or a close returns, and run on the calling thread when there are no workers. The
 * fixture's start records the main GL context, starts the workers and opens their queues, in that
 * order, and returns what that logged. Jobs report back through atomic JobRecords, which the tests
 * read afterwards. The later tests load an image in the background and read pixels back to show
 * that the texture reaches the main context, the last one from a script during a refresh.
 */
#include <GL/gl.h>
#include <SDL/SDL.h>
#include <gtest/gtest.h>
#ifndef _WIN32
// NOTE: after the test framework, whose names X11's macros would replace.
#include <GL/glx.h>
#undef None
#endif

#include <atomic>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "glContext.h"
#include "logCapture.h"
#include "moduleReset.h"
#include "scriptedDemo.h"
#include "system/datatypes/memory.h"
#include "system/graphics/glState.h"
#include "system/graphics/graphics.h"
#include "system/graphics/image/image.h"
#include "system/graphics/texture.h"
#include "system/io/io.h"
#include "system/player/player.h"
#include "system/thread/thread.h"

namespace fs = std::filesystem;

namespace {

const std::string IMAGE = std::string(SOURCE_DIR) + "/tests/fixtures/pngsuite/basn2c08.png";

// Worker queues on a real GL context; every test ends with the threads stopped.
class ThreadTest : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        cameraInit();
    }
    void TearDown() override
    {
        // The workers stop before the registry is emptied; the other way round, a job still
        // running could register or use a record while it is being released.
        threadDeinit();
        memoryDeinit();
    }
    // Starts count workers and their queues; returns what that logged.
    static std::string start(unsigned count)
    {
        logCaptureStart();
        // The context is recorded before threadInit, because without that record the engine goes
        // on without workers.
        EXPECT_EQ(loadOpenGlMainContext(), 1);
        threadInit(count);
        threadQueueInit();
        return logCaptureStop();
    }
};

// What one job records: the thread that ran it, after a short wait so that jobs overlap.
struct JobRecord {
    // Both fields are atomic because a worker writes them while the main thread may read them. The
    // thread is stored before done, so whoever sees done as 1 also sees the thread that ran the
    // job.
    std::atomic<unsigned long> thread{0};
    std::atomic<int> done{0};
};

void recordJob(void *data)
{
    JobRecord *record = (JobRecord *)data;
    SDL_Delay(20);
    record->thread = threadGetId();
    record->done = 1;
}

TEST_F(ThreadTest, JobsGoToTheQueuesInTurnAndTheWaitEndsAfterTheLast)
{
    std::string log = start(3);
    EXPECT_NE(log.find("3 threads supported."), std::string::npos) << log;
    EXPECT_NE(log.find("Started 3 threads: "), std::string::npos) << log;
    ASSERT_TRUE(threadIsAsyncActive());
    JobRecord records[5];
    std::vector<unsigned> queues;
    for (JobRecord &record : records) {
        // The job gets the address of the record, so the record has to outlive the job; the wait
        // below ends before the array goes out of scope.
        threadAsyncCall(recordJob, &record);
        queues.push_back(threadLastQueue());
    }
    // With three queues the first job goes to queue 1, not 0, and the turn wraps round after queue
    // 2: job n, counted from 0, lands in queue (n + 1) % 3.
    EXPECT_EQ(queues, (std::vector<unsigned>{1, 2, 0, 1, 2}));
    threadWaitAsyncCalls();
    EXPECT_FALSE(threadHasPendingCalls());
    std::set<unsigned long> workers;
    for (JobRecord &record : records) {
        EXPECT_EQ(record.done, 1) << "the wait returned before a job did";
        workers.insert(record.thread);
    }
    EXPECT_EQ(workers.size(), 3u);
    EXPECT_EQ(workers.count(threadGetId()), 0u) << "no job ran on the main thread";
    EXPECT_EQ(records[0].thread, records[3].thread) << "queue 1 took the first and the fourth";
    logCaptureStart();
    threadQueueDeinit();
    EXPECT_NE(logCaptureStop().find("Ended 3 threads"), std::string::npos);
    EXPECT_FALSE(threadIsAsyncActive());
    JobRecord after;
    // This record can live on the stack without a wait, because the call runs the job before it
    // returns.
    threadAsyncCall(recordJob, &after);
    EXPECT_EQ(after.done, 1) << "after the queues close, jobs run at once";
    EXPECT_EQ(after.thread, threadGetId());
}

// Queued jobs still run when the queues close without a wait.
TEST_F(ThreadTest, ClosingTheQueuesLetsTheQueuedJobsFinish)
{
    start(2);
    JobRecord records[6];
    for (JobRecord &record : records) {
        threadAsyncCall(recordJob, &record);
    }
    // Six jobs of 20 ms on two workers need at least 60 ms, so this call has to block until the
    // queues are empty for the checks below to hold.
    threadQueueDeinit();
    for (JobRecord &record : records) {
        EXPECT_EQ(record.done, 1);
    }
}

TEST_F(ThreadTest, WithoutWorkersJobsRunAtOnce)
{
    std::string log = start(0);
    EXPECT_NE(log.find("No multithreading in use."), std::string::npos) << log;
    EXPECT_FALSE(threadIsAsyncActive());
    JobRecord record;
    threadAsyncCall(recordJob, &record);
    EXPECT_EQ(record.done, 1);
    EXPECT_EQ(record.thread, threadGetId());
    // Unlike a plain job, which runs at once, the image load is dropped: the look-up by name finds
    // no texture afterwards.
    imageLoadImageAsync(IMAGE.c_str());
    EXPECT_EQ(getTextureFromMemory(IMAGE.c_str()), nullptr) << "a queued load without workers does nothing";
}

// Without the main context's record no worker can share it: the engine goes on without workers.
TEST_F(ThreadTest, NoMainContextMeansNoWorkers)
{
#ifdef _WIN32
    HDC deviceContext = wglGetCurrentDC();
    HGLRC context = wglGetCurrentContext();
    ASSERT_TRUE(wglMakeCurrent(nullptr, nullptr));
    const char *missing = "ERROR: Could not get current DC!";
#else
    // The display, drawable and context are kept before the context is released, since GLX reports
    // none as current after that and the test could not bind them again.
    Display *display = glXGetCurrentDisplay();
    GLXDrawable drawable = glXGetCurrentDrawable();
    GLXContext context = glXGetCurrentContext();
    ASSERT_TRUE(glXMakeCurrent(display, 0, nullptr));
    const char *missing = "ERROR: Could not get display!";
#endif
    logCaptureStart();
    EXPECT_EQ(loadOpenGlMainContext(), 0);
    threadInit(2);
    threadQueueInit();
    std::string log = logCaptureStop();
#ifdef _WIN32
    ASSERT_TRUE(wglMakeCurrent(deviceContext, context));
#else
    // The context is bound again before the log is checked, so the rest of the test and the
    // tear-down have it whatever the checks say.
    ASSERT_TRUE(glXMakeCurrent(display, drawable, context));
#endif
    EXPECT_NE(log.find(missing), std::string::npos) << log;
    EXPECT_NE(log.find("No multithreading in use."), std::string::npos) << log;
    JobRecord record;
    threadAsyncCall(recordJob, &record);
    EXPECT_EQ(record.done, 1);
}

// A texture a worker uploads in its own context is drawn by the main context.
TEST_F(ThreadTest, TextureMadeByAWorkerIsDrawnByTheMainContext)
{
    start(2);
    // One resource is announced although two loads are queued: the loaded count goes by finished
    // jobs, not by textures made.
    setResourceCount(1);
    imageLoadImageAsync(IMAGE.c_str());
    imageLoadImageAsync(IMAGE.c_str());
    threadWaitAsyncCalls();
    threadQueueDeinit();
    int announced = 0, loaded = 0;
    playerGetResourceCounts(&announced, &loaded);
    EXPECT_EQ(loaded, 2) << "each finished job reports one resource";
    Texture *texture = getTextureFromMemory(IMAGE.c_str());
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(memoryCount(KIND_TEXTURE), 1u) << "two loads of one image make one texture";
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    setTextureSizeToScreenSize(texture);
    drawTexture(texture);
    glStateSettle();
    std::vector<uint8_t> pixels = glTestReadPixels(64, 64);
    int lit = 0;
    for (size_t i = 0; i < pixels.size(); i += 4) {
        // The sum is compared first and the result, 0 or 1, is added: each pixel of four bytes
        // counts once when its red, green and blue together exceed 30.
        lit += pixels[i] + pixels[i + 1] + pixels[i + 2] > 30;
    }
    EXPECT_GT(lit, 64 * 64 / 2) << "the worker's texture has its pixels in the main context";
}

// A refresh with workers opens the queues again, loads the effect's images in the background
// and draws them; a deep refresh releases the old textures first.
TEST(ThreadRefresh, RefreshLoadsInTheBackground)
{
    ScriptedDemo demo;
    fs::copy_file(IMAGE, demo.path("data/picture.png"));
    demo.write("data/js/effects/show.js", R"(var picture;
Effect.define({
    init: function (name) {
        setResourceCount(1);
        imageLoadImageAsync("picture.png");
        threadWaitAsyncCalls();
        picture = imageLoadImage("picture.png");
    },
    run: function (name) {
        glDisable(GL_DEPTH_TEST);
        setTextureSizeToScreenSize(picture.ptr);
        drawTexture(picture.ptr);
    }
});)");
    demo.writeDemo("", "addPlayerEffect('show', 'data/js/effects/show.js');"
                       "addPlayerScene('', 'show', 'show', '0:00', '0:30');");
    setToolMode(1);
    demo.start();
    ASSERT_EQ(loadOpenGlMainContext(), 1);
    // The workers start only after the demo has, so the picture's first load took place without
    // them and outside the captured log.
    threadInit(2);
    playerRequestRefresh(1);
    logCaptureStart();
    playerRefresh();
    std::string log = logCaptureStop();
    EXPECT_NE(log.find("Started 2 threads: "), std::string::npos) << log;
    EXPECT_NE(log.find("Ended 2 threads"), std::string::npos) << log;
    EXPECT_EQ(countOccurrences(log, "Cleaning '" + demo.path("data/picture.png") + "'"), 1) << "the old texture went";
    // The worker's load is the one that logs; the script's own imageLoadImage after the wait finds
    // that texture and loads nothing again.
    EXPECT_EQ(countOccurrences(log, "Loaded image '" + demo.path("data/picture.png") + "'"), 1) << log;
    EXPECT_EQ(countOccurrences(log, "ERROR: "), 0) << log;
    demo.frameAt(1.0f);
    EXPECT_NE(glTestPixel(32, 32) & 0xffffff00u, 0u) << "the picture is on screen";
    threadDeinit();
}

}  // namespace
