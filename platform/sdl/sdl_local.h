// sdl_local.h -- what the desktop's SDL files share beyond internal.h: the
// window for the renderers and the pacing, and the window's events in the
// rules page's words.
#pragma once

#include "internal.h"

#include <cstdint>

struct SDL_Window;
union SDL_Event;

// The window or offscreen surface opened by W_Open; null before it.
SDL_Window *W_Handle();

// An SDL event as the rules page (help.cpp) hears it (page_event.cpp).
PageEvent PageEventOf(const SDL_Event &e);
// A pad's button as one of focus.h's PAD_ bits, 0 for one the game has no
// use for (window.cpp).
int PadBit(uint8_t button);
