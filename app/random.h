// random.h -- the one pseudo-random sequence of the deal and the computer's
// choice (app/random.cpp).
#pragma once

#include <cstdint>

void SeedRandom(uint32_t seed);   // once at set-up, from the clock or --seed
int NextRandom();                 // 0..32767; a choice among m is NextRandom() % m
