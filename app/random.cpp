// random.cpp -- the one random sequence: state x 214013 + 2531011, bits 16
// to 30 of the new state.
#include "app/random.h"

static uint32_t randomState;

void SeedRandom(uint32_t seed) { randomState = seed; }

int NextRandom() {
    randomState = randomState * 214013u + 2531011u;
    return static_cast<int>((randomState >> 16) & 0x7FFF);
}
