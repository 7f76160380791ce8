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

// The X server asked directly (x11.cpp); off X each answers as if nothing
// were known: no pointer, input may have come, no window manager.
// FindX11 finds the window's connection, DropX11 lets it go.
void FindX11(SDL_Window *window);
void DropX11();
// The pointer relative to the window, from the server itself (a warp
// included); false when it cannot be asked.
bool X11Pointer(int *x, int *y);
// Something has come from the server since the events were last handled.
bool X11InputArrived();
// Waits until the monotonic time until (ns) or until the server says
// something first; true when it did, or may have.
bool X11WaitForInput(int64_t until);
// Xlib's count of the requests it has made.
unsigned long X11Requests();
// A window manager runs on the display.
bool X11WindowManager();
