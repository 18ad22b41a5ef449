/*
 * Checks the engine's seeded random numbers against fixed sequences, so that a change of the
 * generator is noticed. The generator keeps one state between calls, so each test seeds it before
 * drawing.
 */
#include <gtest/gtest.h>

#include "system/math/general/random.h"

namespace {

// The first three numbers and the thousandth of a seed's sequence, the same on every platform.
struct SequenceCase {
    unsigned seed;
    int first[3];
    int thousandth;
};

const SequenceCase SEQUENCES[] = {
    {1, {1804289383, 846930886, 1681692777}, 1143565421},
    {0, {1804289383, 846930886, 1681692777}, 1143565421},  // 0 counts as 1
    {7, {1045618677, 1863967299, 1272579899}, 1850767143},
    {4000000000u, {1111130805, 1380198982, 1306113867}, 1372359437},  // above the signed range
};

TEST(EngineRandom, EachSeedGivesItsKnownSequence)
{
    for (const SequenceCase &c : SEQUENCES) {
        engineRandomSeed(c.seed);
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(engineRandom(), c.first[i]) << "seed " << c.seed << " number " << i;
        }
        int value = 0;
        // The three draws above plus the 997 here make 1000, so the last value is the thousandth.
        // Each draw must lie between 0 and ENGINE_RANDOM_MAX.
        for (int i = 3; i < 1000; i++) {
            value = engineRandom();
            ASSERT_GE(value, 0);
            ASSERT_LE(value, ENGINE_RANDOM_MAX);
        }
        EXPECT_EQ(value, c.thousandth) << "seed " << c.seed;
    }
}

TEST(EngineRandom, SeedingAgainRepeatsTheSequence)
{
    engineRandomSeed(99);
    int a = engineRandom(), b = engineRandom();
    engineRandomSeed(99);
    EXPECT_EQ(engineRandom(), a);
    EXPECT_EQ(engineRandom(), b);
}

}  // namespace
