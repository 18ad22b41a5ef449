/*
 * Checks the loading of binary spline files and the evaluation of the curves. A builder puts file
 * images together in memory, the fixture writes them to a temporary directory, and the loader
 * turns them into a container with one group of splines. Records store differences between points,
 * which the loader has to turn back into absolute positions. Damaged files must give a null
 * container, one error line and no leftover handle. The evaluation tests call the curve function
 * directly on points in memory.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fileBytes.h"
#include "logCapture.h"
#include "moduleReset.h"
#include "tempTree.h"
#include "system/datatypes/handle.h"
#include "system/datatypes/memory.h"
#include "system/math/splines/spline.h"

namespace
{

// Appends little-endian words to a spline file image.
struct SplineBytes {
    std::vector<unsigned char> bytes;

    // Returns the builder itself, as the other methods do, so that a record can be written as one
    // chain of calls.
    SplineBytes &word(uint32_t value)
    {
        std::string text;
        putWord(&text, value);
        bytes.insert(bytes.end(), text.begin(), text.end());
        return *this;
    }
    SplineBytes &integer(int32_t value) { return word((uint32_t)value); }
    SplineBytes &real(float value)
    {
        std::string text;
        putFloat(&text, value);
        bytes.insert(bytes.end(), text.begin(), text.end());
        return *this;
    }
    // A record of absolute points, stored as the first point and then previous minus current.
    SplineBytes &record(int32_t width, const std::vector<SplinePoint> &points)
    {
        integer((int32_t)points.size()).integer(width);
        for (size_t k = 0; k < points.size(); k++) {
            real(k == 0 ? points[k].x : points[k - 1].x - points[k].x);
            real(k == 0 ? points[k].y : points[k - 1].y - points[k].y);
        }
        return *this;
    }
};

class SplineTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        resetEngineModules(1);
        directory = tree.root();
    }
    // Releases the containers the test has loaded; the tests do not free them one by one.
    void TearDown() override
    {
        memoryDeinit();
    }

    // Writes bytes to a file of the temporary directory and returns its path.
    std::string writeFile(const std::string &name, const std::vector<unsigned char> &bytes) const
    {
        std::string path = directory + "/" + name;
        FILE *file = fopen(path.c_str(), "wb");
        EXPECT_NE(file, nullptr);
        // An empty image still creates the file, with length zero, which the refusal test needs.
        if (!bytes.empty()) {
            fwrite(bytes.data(), 1, bytes.size(), file);
        }
        fclose(file);
        return path;
    }

    TempTree tree;
    std::string directory;
};

TEST_F(SplineTest, StoredExampleLoadsAsAbsolutePoints)
{
    SplineBytes file;
    // Written out by hand, so that the comparison below checks the builder before other tests rely
    // on it.
    file.integer(3).integer(5).real(0).real(0).real(-10).real(0).real(0).real(-10);
    EXPECT_EQ(SplineBytes().record(5, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}).bytes, file.bytes);
    SplineContainer *container = loadSplineContainerFromFile(writeFile("example.dat", file.bytes).c_str());
    ASSERT_NE(container, nullptr);
    ASSERT_EQ(container->splineGroupCount, 1);
    ASSERT_EQ(container->splineGroups[0].splineCount, 1);
    const Spline &spline = container->splineGroups[0].splines[0];
    EXPECT_EQ(spline.pointCount, 3);
    EXPECT_EQ(spline.segments, 10);
    EXPECT_EQ(spline.lineWidth, 5.0f);
    // 3 points times 10 segments.
    EXPECT_EQ(container->total, 30);
    // The loader subtracts each stored difference from the point before: x of the second point is
    // 0 - (-10) = 10. z is 0 throughout, as the file has none.
    const float expected[3][3] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
    for (int k = 0; k < 3; k++) {
        EXPECT_EQ(spline.points[k].x, expected[k][0]) << k;
        EXPECT_EQ(spline.points[k].y, expected[k][1]) << k;
        EXPECT_EQ(spline.points[k].z, expected[k][2]) << k;
    }
    EXPECT_EQ(handleGet<SplineContainer>(container->handle, KIND_SPLINE_CONTAINER), container);
}

TEST_F(SplineTest, RecordsBecomeSplinesOfOneGroupWithTheirWidths)
{
    // A width of zero or less becomes 3, while a positive one is taken as an integer value however
    // large it is.
    struct Case {
        int32_t width;
        float lineWidth;
    } cases[] = {{0, 3}, {-4, 3}, {1, 1}, {7, 7}, {1065353216 /* float 1.0 read as an integer */, 1065353216.0f}};
    SplineBytes file;
    for (const Case &c : cases) {
        file.record(c.width, {{1, 2, 0}, {3, 4, 0}});
    }
    // A record without points is legal. It still becomes the sixth spline but adds nothing to the
    // total, which is 10 samples * 2 points * 5 splines = 100.
    file.record(2, {});
    SplineContainer *container = loadSplineContainerFromFile(writeFile("many.dat", file.bytes).c_str());
    ASSERT_NE(container, nullptr);
    ASSERT_EQ(container->splineGroupCount, 1);
    ASSERT_EQ(container->splineGroups[0].splineCount, 6);
    EXPECT_EQ(container->total, 10 * 2 * 5);
    for (size_t i = 0; i < 5; i++) {
        EXPECT_EQ(container->splineGroups[0].splines[i].lineWidth, cases[i].lineWidth) << cases[i].width;
    }
    EXPECT_EQ(container->splineGroups[0].splines[5].pointCount, 0);
}

TEST_F(SplineTest, TwoPointSamplesFollowTheHermiteCubic)
{
    const SplinePoint points[2] = {{0, 0, 0}, {1, 0, 0}};
    SplinePoint out[10];
    // One span between two points, sampled at u = 0, 0.1 and so on up to 0.9; the end point itself
    // is not among the samples. At u = 0.5 the expected x is 0.75 - 0.25 + 0.0625 = 0.5625.
    evaluateSpline(out, 1, 10, points);
    for (int j = 0; j < 10; j++) {
        float u = j / 10.0f;
        EXPECT_NEAR(out[j].x, 1.5f * u - u * u + 0.5f * u * u * u, 1e-6) << j;
        EXPECT_EQ(out[j].y, 0.0f);
        EXPECT_EQ(out[j].z, 0.0f);
    }
}

TEST_F(SplineTest, CurvePassesThroughEveryControlPoint)
{
    const SplinePoint points[5] = {{0, 0, 0}, {10, 5, 1}, {20, -5, 2}, {25, 30, 3}, {40, 0, 4}};
    // Five points make four spans of 12 samples. Sample i * 12 has u = 0 and must be point i
    // exactly, with no tolerance. The fifth point starts no span, so the last sample, at u =
    // 11/12, only has to come near it.
    SplinePoint out[4 * 12];
    evaluateSpline(out, 4, 12, points);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(out[i * 12].x, points[i].x) << i;
        EXPECT_EQ(out[i * 12].y, points[i].y) << i;
        EXPECT_EQ(out[i * 12].z, points[i].z) << i;
    }
    // The last span ends at the last point: its next sample would be u = 1.
    EXPECT_NEAR(out[47].x, 40, 2);
}

TEST_F(SplineTest, UnusableFilesAreRefusedWithOneLine)
{
    SplineBytes valid;
    valid.record(3, {{0, 0, 0}, {1, 1, 0}});
    // huge.dat has no points after its header, yet its count is what gets reported, so the limit
    // is checked before the file length. past.dat holds three of the four floats its two points
    // need. tail.dat adds 4 bytes after a full record of 24, half of a header, so a good first
    // record does not save the file.
    struct Case {
        const char *name;
        std::vector<unsigned char> bytes;
        const char *reason;
    } cases[] = {
        {"empty.dat", {}, "missing or empty"},
        {"short.dat", {1, 0, 0, 0, 3}, "record 1 at byte 0 is shorter than its header"},
        {"negative.dat", SplineBytes().integer(-1).integer(3).bytes, "record 1 has a point count of -1 (0 to 1048576)"},
        {"huge.dat", SplineBytes().integer(SPLINE_POINTS_MAX + 1).integer(3).bytes,
         "record 1 has a point count of 1048577 (0 to 1048576)"},
        {"past.dat", SplineBytes().integer(2).integer(3).real(0).real(0).real(1).bytes,
         "the 2 points of record 1 run past the end of the file"},
        {"tail.dat", SplineBytes(valid).integer(0).bytes, "record 2 at byte 24 is shorter than its header"},
        {"second.dat", SplineBytes(valid).integer(0x7fffffff).integer(0).bytes,
         "record 2 has a point count of 2147483647 (0 to 1048576)"},
    };
    unsigned handles = handleCount();
    for (const Case &c : cases) {
        std::string path = writeFile(c.name, c.bytes);
        logCaptureStart();
        EXPECT_EQ(loadSplineContainerFromFile(path.c_str()), nullptr) << c.name;
        std::string log = logCaptureStop();
        // Counting all errors as well as the expected one shows that nothing else was logged.
        EXPECT_EQ(countOccurrences(log, "ERROR: "), 1) << log;
        EXPECT_EQ(countOccurrences(log, "ERROR: Spline file '" + path + "' refused: " + c.reason), 1) << log;
    }
    logCaptureStart();
    EXPECT_EQ(loadSplineContainerFromFile((directory + "/missing.dat").c_str()), nullptr);
    std::string log = logCaptureStop();
    EXPECT_EQ(countOccurrences(log, "ERROR: Spline file '" + directory + "/missing.dat' refused: missing or empty"), 1)
        << log;
    // Refused loads must not leave a handle behind, even where a good record came before the bad
    // one.
    EXPECT_EQ(handleCount(), handles);
}

TEST_F(SplineTest, ReleasedContainerLooksUpToNothing)
{
    SplineContainer *container =
        loadSplineContainerFromFile(writeFile("one.dat", SplineBytes().record(0, {{0, 0, 0}}).bytes).c_str());
    ASSERT_NE(container, nullptr);
    // Copied first, because the container is gone after the release and its handle can no longer
    // be read from it.
    Handle handle = container->handle;
    memoryDeinitType(KIND_GENERAL);
    EXPECT_EQ(handleGet(handle, KIND_SPLINE_CONTAINER), nullptr);
}

}  // namespace
