// focus.h -- play without a mouse: a focus that stands on one of the places
// the game lists as clickable (ListClickPlaces), moved by keys and by a
// gamepad, and turned into the pointer and the clicks a hand on a mouse
// would have made.  The game sees only its mouse record; --record keeps
// that record, so a game played by keys replays as any other.
//
// Backend-free: the window (sdl/window.cpp, web/web_window.cpp) hands in
// the keys and the pad, the frame loop (core.cpp) the live mouse, and the
// presents draw the outline (FocusBars) over the finished picture.
#pragma once

#include "platform.h"

#include <cstdint>

struct LiveInput;

// Off headless and in a replay: the keys and the pad then move nothing.
void FocusEnable(bool on);
bool FocusEnabled();

// The codes of the game's key messages that move the focus or click with
// it (besides '1'..'7' and 'M').
enum : uintptr_t {
    FOCUS_KEY_BACK = 8,
    FOCUS_KEY_TAB = 9,
    FOCUS_KEY_RETURN = 13,
    FOCUS_KEY_SPACE = 32,
    FOCUS_KEY_END = 0x23,
    FOCUS_KEY_HOME = 0x24,
    FOCUS_KEY_LEFT = 0x25,
    FOCUS_KEY_UP = 0x26,
    FOCUS_KEY_RIGHT = 0x27,
    FOCUS_KEY_DOWN = 0x28,
    FOCUS_KEY_APPS = 0x5D,      // the context-menu key
    FOCUS_KEY_NUMPAD1 = 0x61,   // and the six after it
};

// A key-down with the code of the game's messages (platform.h's: 13
// Return, 0x25..0x28 the arrows, '1'..'7', ...).  shift: with Shift held
// (Shift+Tab steps back).  Keys the focus has no use for do nothing.
void FocusKey(uintptr_t vk, bool shift);

// The pad's buttons, as bits.
enum : int {
    PAD_UP = 1,
    PAD_DOWN = 2,
    PAD_LEFT = 4,
    PAD_RIGHT = 8,
    PAD_A = 16,        // a click
    PAD_B = 32,        // the right button
    PAD_Y = 64,        // a wheel notch forward
    PAD_START = 128,   // a wheel notch forward
    PAD_BACK = 256,    // Escape, once held for a second
};
// Once a frame, before the mouse is sampled: the buttons held now and those
// that went down since the last call (a press and release between two
// frames counts).  The directions repeat while held.  True once Back has
// been held for a second: the caller delivers Escape.
bool FocusPad(int held, int pressed);

// Once a frame, in place of the live mouse: while the focus shows, the
// pointer is the focus's and the buttons and wheel are the keys'; the
// moment the real mouse moves (or a real button or the wheel is used) the
// real pointer wins and the focus hides until the next key.
void FocusFrame(LiveInput *in);

// The focus no longer shows (the rules page came up over the game).
void FocusHide();

// The outline, in game pixels: up to FOCUS_BARS filled rectangles, dark
// and light rings around the place.  0 when no focus shows.
struct FocusBar {
    int x, y, w, h;
    uint32_t argb;
};
constexpr int FOCUS_BARS = 12;
int FocusBars(FocusBar *bars);
// The outline differs from the one last presented (FocusPresented): the
// window must be presented again even if the game's picture is unchanged.
bool FocusChanged();
void FocusPresented();
// Paints the outline into a 640 x 480 picture of 0xAARRGGBB words and puts
// back what it covered, for the presents that show such a picture.
void FocusPaint(uint32_t *picture);
void FocusUnpaint(uint32_t *picture);

// For the tests: the focus as it stands.
struct FocusView {
    bool shown;
    int id;            // the place's id, -1 none
};
FocusView FocusNow();
void FocusReset();
