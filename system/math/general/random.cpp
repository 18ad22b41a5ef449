// An additive lagged generator (lags 3 and 31) seeded by a multiplicative congruential
// sequence: the numbers that glibc's rand gives, so Linux demos keep their look.
#include "system/math/general/random.h"

#include <cstdint>

constexpr int RANDOM_DEGREE = 31;     // words of state
constexpr int RANDOM_SEPARATION = 3;  // distance of the second tap
constexpr int RANDOM_WARM_UP = 310;   // numbers dropped after seeding

static struct {
    uint32_t state[RANDOM_DEGREE];
    int front = RANDOM_SEPARATION;  // index of the word that is added to
    int rear = 0;                   // index of the word added
    int seeded = 0;
} generator;

void engineRandomSeed(unsigned seed)
{
    int32_t word = (int32_t)(seed == 0 ? 1 : seed);
    generator.state[0] = (uint32_t)word;
    for (int i = 1; i < RANDOM_DEGREE; i++) {
        // NOTE: 16807 * word mod (2^31 - 1) without overflow, with truncating division as in C.
        int32_t high = word / 127773, low = word % 127773;
        word = 16807 * low - 2836 * high;
        if (word < 0) {
            word += 2147483647;
        }
        generator.state[i] = (uint32_t)word;
    }
    generator.front = RANDOM_SEPARATION;
    generator.rear = 0;
    generator.seeded = 1;
    for (int i = 0; i < RANDOM_WARM_UP; i++) {
        engineRandom();
    }
}

int engineRandom()
{
    if (!generator.seeded) {
        engineRandomSeed(1);
    }
    generator.state[generator.front] += generator.state[generator.rear];
    int result = (int)(generator.state[generator.front] >> 1);
    generator.front = (generator.front + 1) % RANDOM_DEGREE;
    generator.rear = (generator.rear + 1) % RANDOM_DEGREE;
    return result;
}
