// The engine's random numbers: one seeded sequence for the script function random, and numbers
// that are a function of the demo time for effects that must look the same however playback got
// there. Both are the same on every platform (the C library's rand is not).
#pragma once

#include <cstdint>

constexpr int RANDOM_STEPS = 10000;  // random fractions are multiples of 1 / RANDOM_STEPS

// Starts the sequence again from seed.
void randomSeed(uint32_t seed);
// Returns the next fraction of the sequence, 0 to 0.9999 in steps of 1 / RANDOM_STEPS.
double randomNextFraction();
// Where the time-based draws stand: whose they are and how many were made.
struct RandomTimeState {
    uint64_t ownerKey;
    uint32_t draws;
};

// Starts the count of time-based draws again (before each effect runs) for owner.
void randomTimeBegin(const char *owner);
// Starts the count again for an owner known by a number (a particle container's step).
void randomTimeBeginKey(uint64_t key);
// Returns where the time-based draws stand, to be put back with randomTimeSet.
RandomTimeState randomTimeGet();
// Puts back what randomTimeGet returned.
void randomTimeSet(RandomTimeState state);
// Returns a fraction that depends only on the demo time seconds, the owner named by
// randomTimeBegin, stream and how many draws the owner made before in this run.
double randomTimeFraction(float seconds, uint32_t stream);
