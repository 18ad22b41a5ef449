/*
 * Exercises the registry that owns the engine's textures, frame buffers, 3D objects and general
 * blocks. The tests allocate through the memoryAllocate functions, give the records names, and
 * then look them up or release them by kind or all together. Release order is read from the
 * captured log, as the records themselves are gone by then. The last test swaps in a kind of its
 * own to show that the registry works from the kind's description.
 */
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "logCapture.h"
#include "moduleReset.h"
#include "system/datatypes/handle.h"
#include "system/datatypes/kind.h"
#include "system/datatypes/memory.h"
#include "system/debug/debug.h"
#include "system/graphics/fbo.h"
#include "system/graphics/object/object3d.h"
#include "system/graphics/texture.h"
#include "system/io/io.h"

namespace {

// Whatever a test leaves registered is released after it. Some tests call memoryDeinit themselves,
// so it also runs a second time on an emptied registry.
class MemoryTest : public testing::Test {
protected:
    void SetUp() override { resetEngineModules(1); }
    void TearDown() override { memoryDeinit(); }
};

// The deinit callback gets nothing but the block's pointer, so its findings go into this global.
// It keeps copies of the texts, since the blocks do not outlive the release, and a test must clear
// it first.
std::vector<std::string> released;

// A general block's deinit callback that records the block's text.
void recordRelease(void *ptr)
{
    released.push_back((const char *)ptr);
    debugLog(LOG_PLAIN, "released general '%s'", (const char *)ptr);
}

Texture *addTexture(const char *name)
{
    Texture *texture = memoryAllocateTexture(nullptr);
    texture->name = strdup(name);
    return texture;
}

// The kinds are allocated interleaved, so the expected order cannot come from age alone: general
// blocks go first, then frame buffers, then textures, and the textures among themselves oldest
// first.
TEST_F(MemoryTest, DeinitReleasesTypesInOrder)
{
    addTexture("t1");
    char *block = (char *)memoryAllocateGeneral(nullptr, 8, recordRelease);
    strcpy(block, "g1");
    Fbo *fbo = memoryAllocateFbo(nullptr);
    fbo->name = strdup("f1");
    addTexture("t2");
    addTexture("t3");
    released.clear();
    logCaptureStart();
    memoryDeinit();
    std::string out = logCaptureStop();
    EXPECT_EQ(released, std::vector<std::string>{"g1"});
    size_t general = out.find("released general 'g1'"), frame = out.find("Deinitializing FBO 'f1'");
    size_t t1 = out.find("Cleaning 't1'"), t2 = out.find("Cleaning 't2'"), t3 = out.find("Cleaning 't3'");
    // One check covers the later finds too: npos is the largest size_t, so once t3 is found, the
    // chain of "less than" checks fails for any earlier text that is missing.
    ASSERT_NE(t3, std::string::npos);
    EXPECT_LT(general, frame);
    EXPECT_LT(frame, t1);
    EXPECT_LT(t1, t2);
    EXPECT_LT(t2, t3);
    EXPECT_LT(out.find("Deinitializing memory"), general);
    EXPECT_NE(out.find("'memoryDeinit' duration:"), std::string::npos);
    EXPECT_EQ(getTextureFromMemory("t1"), nullptr);
}

TEST_F(MemoryTest, LookupsByName)
{
    Texture *older = addTexture("same");
    addTexture("same");
    // With two textures of one name, the one allocated first is found.
    EXPECT_EQ(getTextureFromMemory("same"), older);
    EXPECT_EQ(getTextureFromMemory("Same"), nullptr);
    EXPECT_EQ(getTextureFromMemory(nullptr), nullptr);
    EXPECT_EQ(getObjectFromMemory(nullptr), nullptr);
    EXPECT_EQ(getFboFromMemory("missing"), nullptr);
    Object3d *object = memoryAllocateObject(nullptr);
    object->name = strdup("cube");
    EXPECT_EQ(getObjectFromMemory("cube"), object);
}

TEST_F(MemoryTest, GeneralBlocksAreAdoptedOrResized)
{
    char *adopted = (char *)malloc(4);
    // The registry does not know this pointer yet, so it takes the block over at the same address
    // instead of allocating one of 100 bytes.
    EXPECT_EQ(memoryAllocateGeneral(adopted, 100, nullptr), adopted);
    EXPECT_NE(memoryFindEntry(KIND_GENERAL, adopted), nullptr);
    char *block = (char *)memoryAllocateGeneral(nullptr, 4, nullptr);
    strcpy(block, "abc");
    // This pointer is already registered, so the block is resized. It may move, so from here on
    // only the returned pointer may be used.
    char *grown = (char *)memoryAllocateGeneral(block, 1 << 20, nullptr);
    EXPECT_STREQ(grown, "abc");
    EXPECT_NE(memoryFindEntry(KIND_GENERAL, grown), nullptr);
}

TEST_F(MemoryTest, ShallowReleaseKeepsNamedResources)
{
    setStartPath("/nonexistent/demo");
    getFilePath("logo.png");
    Texture *texture = addTexture("kept");
    memoryDeinitType(KIND_GENERAL);
    EXPECT_EQ(getTextureFromMemory("kept"), texture);
}

TEST_F(MemoryTest, ReleasedTextureIsSkippedAndHarmlessLater)
{
    Texture *texture = addTexture("early");
    textureDeinit(texture);
    EXPECT_EQ(getTextureFromMemory("early"), nullptr);
    // Capturing starts after textureDeinit, so only what the release by kind prints is counted.
    logCaptureStart();
    memoryDeinitType(KIND_TEXTURE);
    EXPECT_EQ(countOccurrences(logCaptureStop(), "Cleaning"), 0);
}

// A kind of the test's own in the 3D objects' place: first in the release order, found by its name.
struct EarlyRecord {
    char *name;
    Handle handle;
};
// The name is logged before it is freed, and the handle is given back here. The record's own
// memory is not freed by this function.
void releaseEarly(EarlyRecord *record)
{
    debugLog(LOG_PLAIN, "released early '%s'", record->name);
    handleRelease(record->handle);
    free(record->name);
}
// The offset tells the registry where in the record to store the handle, as it does not know the
// type. The last field is the place in the release order.
const Kind EARLY_KIND = {
    KIND_OBJECT, "early record", kindRelease<EarlyRecord, releaseEarly>, kindNameField<EarlyRecord, &EarlyRecord::name>,
    offsetof(EarlyRecord, handle), 0,
};

// The registry takes the release order, the name look-up and the handle from the kind's description.
TEST_F(MemoryTest, KindDescriptionDrivesReleaseLookupAndHandle)
{
    kindRegister(&EARLY_KIND);
    // Allocated before the record, so that age alone would release it first and only the place in
    // the order can put it second.
    memoryAllocateFbo(nullptr)->name = strdup("f1");
    EarlyRecord *record = (EarlyRecord *)memoryAllocateRecord(KIND_OBJECT, nullptr, sizeof(EarlyRecord));
    record->name = strdup("e1");
    EXPECT_EQ(memoryFindByName(KIND_OBJECT, "e1"), record);
    EXPECT_EQ(handleGet(record->handle, KIND_OBJECT), record);
    EXPECT_STREQ(kindName(KIND_OBJECT), "early record");
    // Copied out because the record is gone after memoryDeinit.
    Handle handle = record->handle;
    logCaptureStart();
    memoryDeinit();
    std::string out = logCaptureStop();
    size_t early = out.find("released early 'e1'"), frame = out.find("Deinitializing FBO 'f1'");
    ASSERT_NE(early, std::string::npos) << out;
    EXPECT_LT(early, frame) << "place 0 is released before the frame buffers' place 1";
    EXPECT_EQ(handleGet(handle, KIND_OBJECT), nullptr);
}

}  // namespace
