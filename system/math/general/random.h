// The engine's own random sequence for what scripts draw: the same numbers from the same
// seed on every platform (the C library's rand differs between them).
#pragma once

constexpr int ENGINE_RANDOM_MAX = 2147483647;  // largest value engineRandom returns

// Starts the sequence again from seed (0 counts as 1).
void engineRandomSeed(unsigned seed);
// Returns the next number of the sequence, from 0 to ENGINE_RANDOM_MAX.
int engineRandom();
