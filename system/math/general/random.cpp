/*
 * Two separate streams of fractions come out of one 64-bit mixer. The seeded stream adds a fixed
 * step to its counter at each draw and mixes the sum. The timed stream has no running sequence: it
 * hashes the owner, the bits of the time, the stream number and a draw count, so the same calls
 * after a begin give the same values.
 */
#include "system/math/general/random.h"

#include <cstring>

static struct {
    uint64_t state = 0;
    uint64_t ownerHash = 0;
    uint32_t timeDraws = 0;
} generator;

// Scrambles 64 bits (the output function of a splitmix generator).
static uint64_t mixBits(uint64_t z)
{
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The fraction of 64 random bits, in steps of 1 / RANDOM_STEPS.
static double fractionOf(uint64_t bits)
{
    return (double)(bits % RANDOM_STEPS) / (double)RANDOM_STEPS;
}

void randomSeed(uint32_t seed)
{
    generator.state = mixBits(seed);
}

double randomNextFraction()
{
    generator.state += 0x9E3779B97F4A7C15ull;
    return fractionOf(mixBits(generator.state));
}

void randomTimeBegin(const char *owner)
{
    uint64_t hash = 0xCBF29CE484222325ull;
    for (const unsigned char *c = (const unsigned char *)(owner ? owner : ""); *c; c++) {
        hash = (hash ^ *c) * 0x100000001B3ull;
    }
    generator.ownerHash = hash;
    generator.timeDraws = 0;
}

void randomTimeBeginKey(uint64_t key)
{
    generator.ownerHash = mixBits(key);
    generator.timeDraws = 0;
}

RandomTimeState randomTimeGet()
{
    return {generator.ownerHash, generator.timeDraws};
}

void randomTimeSet(RandomTimeState state)
{
    generator.ownerHash = state.ownerKey;
    generator.timeDraws = state.draws;
}

double randomTimeFraction(float seconds, uint32_t stream)
{
    uint32_t timeBits = 0;
    memcpy(&timeBits, &seconds, sizeof(timeBits));
    uint64_t key = mixBits(generator.ownerHash ^ mixBits(((uint64_t)timeBits << 32) | stream));
    // The count goes up after use, so repeated draws at one time and stream mix different inputs,
    // and the order of draws decides their values.
    return fractionOf(mixBits(key ^ generator.timeDraws++));
}
