// The asset watch: which changes reload, how many files a frame examines, and targets that go.
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "moduleReset.h"
#include "tempTree.h"
#include "system/io/assetWatch.h"

namespace fs = std::filesystem;

namespace {

// What the reloads saw: the number of calls per target, and a target to forget on the next call.
std::map<void *, int> reloads;
void *forgetOnReload = nullptr;

int countReload(void *target, const char *)
{
    reloads[target]++;
    if (forgetOnReload) {
        assetWatchForget(forgetOnReload);
        forgetOnReload = nullptr;
    }
    return 1;
}

class AssetWatchTest : public testing::Test {
public:
    TempTree tree;
    std::string directory;
    int targets[200] = {};

    void SetUp() override
    {
        resetEngineModules(0);
        reloads.clear();
        forgetOnReload = nullptr;
        directory = tree.root();
        assetWatchSetEnabled(1);
    }
    void TearDown() override
    {
        assetWatchInit();
    }
    std::string file(int i) const { return directory + "/asset" + std::to_string(i); }
    void write(int i, const std::string &text = "x") const { std::ofstream(file(i)) << text; }
    // Moves a file's modification time by seconds, as a later save would.
    void touch(int i, int seconds) const
    {
        struct stat info;
        ASSERT_EQ(stat(file(i).c_str(), &info), 0);
        struct utimbuf later = {info.st_mtime + seconds, info.st_mtime + seconds};
        ASSERT_EQ(utime(file(i).c_str(), &later), 0);
    }
    void watch(int i) { assetWatchAdd(&targets[i], file(i).c_str(), countReload); }
    // Two frames' checks: a change is seen, then found settled and reloaded. Returns the reloads.
    static int settle()
    {
        int first = assetWatchUpdate();
        return first + assetWatchUpdate();
    }
};

TEST_F(AssetWatchTest, OnlyAChangeReloadsAndOnce)
{
    for (int i = 0; i < 4; i++) {
        write(i);
        watch(i);
    }
    EXPECT_EQ(assetWatchUpdate(), 0) << "adding records the files as they are";
    struct Change {
        const char *label;
        void (*apply)(AssetWatchTest *test);
    } changes[] = {
        {"later time", [](AssetWatchTest *t) { t->touch(0, 5); }},
        {"earlier time (put back from a backup)", [](AssetWatchTest *t) { t->touch(1, -5); }},
        {"other size", [](AssetWatchTest *t) { t->write(2, "longer text"); }},
        {"renamed over", [](AssetWatchTest *t) {
             std::ofstream(t->file(3) + ".new") << "x";
             fs::rename(t->file(3) + ".new", t->file(3));
         }},
    };
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE(changes[i].label);
        changes[i].apply(this);
        EXPECT_EQ(assetWatchUpdate(), 0) << "a change waits for one more check";
        EXPECT_EQ(assetWatchUpdate(), 1);
        EXPECT_EQ(reloads[&targets[i]], 1);
        EXPECT_EQ(settle(), 0) << "seen once";
    }
}

TEST_F(AssetWatchTest, AFileStillBeingWrittenReloadsOnceItHoldsStill)
{
    write(0);
    watch(0);
    write(0, "");
    EXPECT_EQ(assetWatchUpdate(), 0) << "emptied by the editor's open";
    EXPECT_EQ(assetWatchUpdate(), 0) << "an empty file is not read, however long it stays so";
    write(0, "the whole new file");
    EXPECT_EQ(assetWatchUpdate(), 0) << "written since the last check";
    EXPECT_EQ(assetWatchUpdate(), 1) << "unchanged since: read once";
    EXPECT_EQ(settle(), 0);
}

TEST_F(AssetWatchTest, AFrameExaminesABoundedNumberOfFiles)
{
    const int count = 100;
    for (int i = 0; i < count; i++) {
        write(i);
        watch(i);
    }
    for (int i = 0; i < count; i++) {
        touch(i, 5);
    }
    int frames = 0, total = 0;
    while (total < count) {
        int reloaded = assetWatchUpdate();
        EXPECT_LE(reloaded, ASSET_WATCH_CHECKS_PER_FRAME);
        total += reloaded;
        frames++;
        ASSERT_LE(frames, count) << "every file is reached";
    }
    // Every file is examined twice, round robin: once to see its change, once to find it settled.
    EXPECT_EQ(frames, (2 * count + ASSET_WATCH_CHECKS_PER_FRAME - 1) / ASSET_WATCH_CHECKS_PER_FRAME);
    for (int i = 0; i < count; i++) {
        EXPECT_EQ(reloads[&targets[i]], 1) << i;
    }
}

TEST_F(AssetWatchTest, MissingFilesWaitAndForgottenTargetsNeverReload)
{
    watch(0);  // not written yet: an author adds the file later
    write(1);
    watch(1);
    write(2);
    watch(2);
    EXPECT_EQ(settle(), 0);
    write(0);
    assetWatchForget(&targets[1]);
    touch(1, 5);
    // The reload of file 0 releases target 2, whose file changed in the same frame.
    touch(2, 5);
    forgetOnReload = &targets[2];
    EXPECT_EQ(settle(), 1);
    EXPECT_EQ(reloads[&targets[0]], 1) << "a file that appears is taken up";
    EXPECT_EQ(reloads.count(&targets[1]), 0u);
    EXPECT_EQ(reloads.count(&targets[2]), 0u);
    EXPECT_EQ(assetWatchCount(), 1);
    fs::remove(file(0));
    EXPECT_EQ(settle(), 0) << "a file being replaced is not reloaded until it is back";
}

TEST_F(AssetWatchTest, OneEntryPerTargetAndNothingWhileOff)
{
    write(0);
    write(1);
    watch(0);
    assetWatchAdd(&targets[0], file(1).c_str(), countReload);
    EXPECT_EQ(assetWatchCount(), 1) << "a second add moves the target to the new file";
    touch(0, 5);
    EXPECT_EQ(settle(), 0);
    touch(1, 5);
    EXPECT_EQ(settle(), 1);
    assetWatchSetEnabled(0);
    touch(1, 10);
    EXPECT_EQ(settle(), 0);
    write(2);
    watch(2);
    EXPECT_EQ(assetWatchCount(), 1) << "nothing is added while watching is off";
}

}  // namespace
