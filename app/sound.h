// sound.h -- sound cues, hover sounds and the music rules.
#pragma once

#include <cstdint>

extern int32_t SoundHandle;
extern int32_t MusicHandle;
extern int8_t LastCue;
extern int8_t HoverItem;
extern int8_t PrevHoverItem;

// The settings kept in user.dat.
extern int8_t BgmVolume;
extern int8_t SeVolume;
extern uint8_t SliderGrab[2];

enum : int8_t {
    HOVER_CURSOR = 0,   // menus and buttons
    HOVER_CARD = 1,     // cards of the player's hand
};

void PlayCue(int8_t cue);
void PlayHoverCue(int8_t kind);

// Music: a load releases the piece still held.
void LoadMusic(const char *path);
void StartMusic();                // PlayMusic on the held piece
void SetMusicPercent(float v);    // SetMusicVolume on the held piece
void ReleaseMusic();

// user.dat, read before the first frame and written after the last.
void LoadUserData();
void SaveUserData();
