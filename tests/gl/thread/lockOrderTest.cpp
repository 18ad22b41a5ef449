#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <string>

#include "glContext.h"
#include "logCapture.h"
#include "moduleReset.h"
#include "system/datatypes/handle.h"
#include "system/datatypes/memory.h"
#include "system/player/player.h"
#include "system/thread/thread.h"

#if defined(__SANITIZE_THREAD__)
#define BUILT_WITH_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define BUILT_WITH_TSAN 1
#endif
#endif

namespace {

// Records of a kind of the test's own (in the 3D objects' place), released with nothing to do.
struct TestRecord {
    Handle handle;
    char bytes[16];
};
void releaseNothing(void *) {}
const char *noName(const void *)
{
    return nullptr;
}
const Kind PLAIN_KIND = {KIND_OBJECT, "test record", releaseNothing, noName, offsetof(TestRecord, handle), 3};

// A look-up whose name callback takes the global lock: registry, then global, the wrong way round.
const char *nameUnderGlobalLock(const void *)
{
    threadLockGlobal();
    threadUnlockGlobal();
    return nullptr;
}
const Kind INVERTING_KIND = {
    KIND_OBJECT, "inverting record", releaseNothing, nameUnderGlobalLock, offsetof(TestRecord, handle), 3,
};

// Worker threads on a real GL context, the registry and the loading counters.
class ThreadLocks : public GlTest {
protected:
    void TearDown() override
    {
        threadDeinit();
        memoryDeinit();
    }
    static void start(unsigned workers)
    {
        ASSERT_EQ(loadOpenGlMainContext(), 1);
        threadInit(workers);
        threadQueueInit();
    }
};

constexpr int RECORDS_PER_JOB = 200;
std::atomic<int> jobsDone{0};

// A loading job: registers records (the registry appends to its lists) and counts each as loaded.
void registerAndCount(void *)
{
    for (int i = 0; i < RECORDS_PER_JOB; i++) {
        memoryAllocateRecord(KIND_OBJECT, nullptr, sizeof(TestRecord));
        notifyResourceLoaded();
    }
    jobsDone++;
}

// Under ThreadSanitizer, a read of the registry's lists or of the loading counters without the lock the
// workers write them under stops the test with a race report.
TEST_F(ThreadLocks, WorkersRegisterAndCountWhileTheMainThreadReads)
{
    kindRegister(&PLAIN_KIND);
    start(2);
    setResourceCount(1000);
    jobsDone = 0;
    constexpr int JOBS = 4;
    for (int i = 0; i < JOBS; i++) {
        threadAsyncCall(registerAndCount, nullptr);
    }
    int announced = 0, loaded = 0;
    while (jobsDone < JOBS) {
        EXPECT_EQ(memoryFindByName(KIND_OBJECT, "nothing of that name"), nullptr);
        setResourceCount(0);
        playerGetResourceCounts(&announced, &loaded);
    }
    threadWaitAsyncCalls();
    playerGetResourceCounts(&announced, &loaded);
    EXPECT_EQ(announced, 1000);
    EXPECT_EQ(loaded, JOBS * RECORDS_PER_JOB);
    EXPECT_EQ(memoryCount(KIND_OBJECT), (size_t)(JOBS * RECORDS_PER_JOB));
}

// Takes the global lock before the registry's (as every registration does) and then the registry's
// before the global one: run alone by the test below, in a process of its own.
TEST_F(ThreadLocks, DISABLED_InvertTheGlobalAndTheRegistryLocks)
{
    kindRegister(&INVERTING_KIND);
    start(1);
    memoryAllocateRecord(KIND_OBJECT, nullptr, sizeof(TestRecord));
    memoryFindByName(KIND_OBJECT, "anything");
}

// The sanitizer's suppressions of third-party code must not hide a lock-order inversion of the
// engine's own locks, although the global lock is taken inside SDL.
TEST(ThreadLockOrder, AnInversionOfTheGlobalAndTheRegistryLocksIsReported)
{
#ifndef BUILT_WITH_TSAN
    GTEST_SKIP() << "needs the ThreadSanitizer build (tools/dev/test.sh runs it)";
#else
    std::string command = "TSAN_OPTIONS=detect_deadlocks=1 /proc/" + std::to_string(getpid()) +
                          "/exe --gtest_also_run_disabled_tests "
                          "--gtest_filter=ThreadLocks.DISABLED_InvertTheGlobalAndTheRegistryLocks 2>&1";
    FILE *child = popen(command.c_str(), "r");
    ASSERT_NE(child, nullptr);
    std::string output;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof(buffer), child)) {
        output.append(buffer, n);
    }
    int status = pclose(child);
    EXPECT_NE(status, 0) << output;
    EXPECT_NE(output.find("ThreadSanitizer: lock-order-inversion"), std::string::npos) << output;
    // The global lock is taken inside SDL, where a suppression of the whole library would hide this.
    EXPECT_NE(output.find("SDL_mutexP"), std::string::npos) << output;
    EXPECT_NE(output.find("memoryAddToGarbageCollection"), std::string::npos) << output;
    EXPECT_NE(output.find("memoryFindByName"), std::string::npos) << output;
#endif
}

}  // namespace
