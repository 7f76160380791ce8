// settings.h -- what user.dat keeps: the two volumes and the player's
// records over all play (app/userdat.cpp).
#pragma once

#include <cstdint>

// Percentages 0..100, changed on the options screen.
extern int8_t BgmVolume;
extern int8_t SeVolume;

// Counters from the player's side, counted by the match.
extern int16_t TotalResults[3];   // rounds won, lost, drawn
extern int16_t ComboRecord[5];    // flush, straight, full house, four, straight flush

// Read before the first frame and written after the last.
void LoadUserData();
void SaveUserData();
