// sound.h -- sound cues, hover sounds and the music rules (sound.cpp).  The
// volumes they play at are in settings.h.
#pragma once

#include <cstdint>

extern int32_t SoundHandle;
extern int32_t MusicHandle;
extern int8_t LastCue;
extern int8_t HoverItem;
extern int8_t PrevHoverItem;

// Sound cues, each with its effect file (app/sound.cpp).  Cues 1 and 4 share
// a file but are different cues.
enum : int8_t {
    CUE_DECIDE = 1,             // decide.wav: a menu choice, a slider let go
    CUE_CANCEL = 2,             // cancel.wav: never played
    CUE_MENU = 3,               // menu.wav: the command menu opens or closes
    CUE_ANSWER = 4,             // decide.wav: a confirmation answered
    CUE_SELECT = 5,             // select.wav: a hand card laid in the row
    CUE_SET = 6,                // set.wav: the row committed
    CUE_OUT = 7,                // out.wav: the row taken back
    CUE_OPEN = 8,               // open.wav: a card dealt or turned face up
    CUE_PLAYER_PLAIN = 9,       // p_down.wav: the player wins a column plainly
    CUE_PLAYER_SUIT = 10,       // t_down.wav: ... by the suit cycle
    CUE_PLAYER_TWO = 11,        // j_down.wav: ... by a two over the joker
    CUE_COMPUTER_PLAIN = 12,    // p_down2.wav: the computer wins a column plainly
    CUE_COMPUTER_SUIT = 13,     // t_down2.wav
    CUE_COMPUTER_TWO = 14,      // j_down2.wav
    CUE_COLUMN_TIE = 15,        // down.wav
    CUE_SPARKLE = 16,           // kiran.wav: combo showdown
    CUE_WHOOSH = 17,            // shu.wav
    CUE_CHIME = 18,             // kin.wav
    CUE_FLOURISH = 19,          // kishun.wav
    CUE_WIN = 20,               // win.wav: the round's result
    CUE_LOSE = 21,              // lose.wav
    CUE_DRAW = 22,              // draw.wav
    CUE_LAST = CUE_DRAW,
};

// Hover sounds; LastCue holds 100 + kind after one.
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
