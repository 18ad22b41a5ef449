/*
 * Checks how handles are given out, looked up and released. A handle packs a slot index in its low
 * 20 bits and a generation above them; handleGet also wants the right kind. The tests follow one
 * slot through reuse, push its generation over the top, and fill the whole table. The table is
 * shared by the process, so they compare with the count of live handles they found and release
 * what they took.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "logCapture.h"
#include "moduleReset.h"
#include "system/datatypes/handle.h"

namespace {

// The mask works because the slot count is a power of two: 1048576 is 2^20, so it keeps the low 20
// bits.
constexpr uintptr_t INDEX_MASK = HANDLE_SLOTS_MAX - 1;

int objects[3];

TEST(HandleTable, AReleasedSlotIsReusedAndItsOldHandleFindsNothing)
{
    Handle first = handleCreate(KIND_TEXTURE, &objects[0]);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(handleGet(first, KIND_TEXTURE), &objects[0]);
    EXPECT_EQ(handleGet(first, KIND_FBO), nullptr) << "a handle of another kind finds nothing";
    // Counted with the first handle live, so live - 1 is the level to return to. The same figure
    // at the end shows that the stale and zero releases did not lower the count.
    unsigned live = handleCount();
    handleRelease(first);
    EXPECT_EQ(handleCount(), live - 1);
    EXPECT_EQ(handleGet(first, KIND_TEXTURE), nullptr);
    Handle second = handleCreate(KIND_FBO, &objects[1]);
    EXPECT_EQ(second & INDEX_MASK, first & INDEX_MASK) << "the released slot is taken again";
    EXPECT_NE(second, first);
    EXPECT_EQ(handleGet(first, KIND_FBO), nullptr) << "the old handle does not reach the new object";
    EXPECT_EQ(handleGet(second, KIND_FBO), &objects[1]);
    handleRelease(first);  // a stale handle ends nothing
    EXPECT_EQ(handleGet(second, KIND_FBO), &objects[1]);
    handleRelease(second);
    handleRelease(0);
    EXPECT_EQ(handleCount(), live - 1);
}

TEST(HandleTable, AGenerationWrapsPastItsLargestValueToOneNeverToZero)
{
    Handle handle = handleCreate(KIND_OBJECT, &objects[0]);
    unsigned index = (unsigned)(handle & INDEX_MASK);
    handleRelease(handle);
    // As if the slot had been used and released (2^44 - 2) / 2 times.
    handleSetSlotGeneration(index, HANDLE_GENERATION_MAX - 1);
    // Taking the slot moves its generation up by one, from HANDLE_GENERATION_MAX - 1 to the
    // largest value.
    Handle last = handleCreate(KIND_OBJECT, &objects[1]);
    ASSERT_EQ(last & INDEX_MASK, index);
    EXPECT_EQ(last >> 20, HANDLE_GENERATION_MAX);
    EXPECT_EQ(handleGet(last, KIND_OBJECT), &objects[1]);
    handleRelease(last);
    EXPECT_EQ(handleGet(last, KIND_OBJECT), nullptr);
    Handle wrapped = handleCreate(KIND_OBJECT, &objects[2]);
    ASSERT_EQ(wrapped & INDEX_MASK, index);
    // Generation 0 must be skipped: in slot 0 it would give the handle 0, which handleCreate
    // returns when it has none to give.
    EXPECT_EQ(wrapped >> 20, 1u) << "the count starts again at 1";
    EXPECT_NE(wrapped, 0u);
    EXPECT_EQ(handleGet(wrapped, KIND_OBJECT), &objects[2]);
    EXPECT_EQ(handleGet(last, KIND_OBJECT), nullptr);
    handleRelease(wrapped);
}

TEST(HandleTable, AFullTableRefusesWithOneLineUntilASlotIsReleased)
{
    resetEngineModules(1);
    std::vector<Handle> taken;
    taken.reserve(HANDLE_SLOTS_MAX);
    unsigned before = handleCount();
    logCaptureStart();
    // The create that ends this loop is the first refusal and logs the line about the particle;
    // the texture refused after it must stay silent.
    for (Handle handle; (handle = handleCreate(KIND_PARTICLE, &objects[0])) != 0;) {
        taken.push_back(handle);
    }
    EXPECT_EQ(handleCreate(KIND_TEXTURE, &objects[1]), 0u);
    std::string log = logCaptureStop();
    EXPECT_EQ(taken.size() + before, (size_t)HANDLE_SLOTS_MAX);
    EXPECT_EQ(handleCount(), HANDLE_SLOTS_MAX);
    EXPECT_EQ(countOccurrences(log, "All 1048576 object handles are in use"), 1) << log;
    EXPECT_NE(log.find("the particle gets none"), std::string::npos) << log;
    EXPECT_EQ(handleGet(taken.back(), KIND_PARTICLE), &objects[0]) << "the handles given stay good";
    handleRelease(taken[1000]);
    Handle again = handleCreate(KIND_TEXTURE, &objects[2]);
    EXPECT_EQ(again & INDEX_MASK, taken[1000] & INDEX_MASK);
    EXPECT_EQ(handleGet(again, KIND_TEXTURE), &objects[2]);
    logCaptureStart();
    EXPECT_EQ(handleCreate(KIND_TEXTURE, &objects[1]), 0u);
    EXPECT_EQ(countOccurrences(logCaptureStop(), "All 1048576 object handles are in use"), 1)
        << "full again after a release: said again, once";
    // The old handle in this place is stale and would release nothing, so its successor takes the
    // place for the clean-up below.
    taken[1000] = again;
    for (Handle handle : taken) {
        handleRelease(handle);
    }
    EXPECT_EQ(handleCount(), before);
}

}  // namespace
