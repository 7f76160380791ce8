// web_window.cpp -- the window side of the browser and Node builds.  Under
// Node there is no window: only headless runs, and no picture to draw.
#include "internal.h"
#include "web.h"

#include <emscripten.h>

#include <cstdio>

bool W_Open(const char *, int, int, bool) { return false; }
void W_Close() {}
bool W_Lock(const char *) { return true; }
void W_ErrorBox(const char *title, const char *text) { std::fprintf(stderr, "%s: %s\n", title, text); }
void W_Events(bool *) {}
bool W_TakeExposed() { return false; }
void W_Pace(int) { A_PageFrame(); }
void W_Sample(LiveInput *in) { *in = LiveInput{}; }
PictureRect W_PictureRect() { return {0, 0, 640, 480, false}; }
SDL_Window *W_Handle() { return nullptr; }

void PagePresent(const uint8_t *rgba) {
    EM_ASM({ if (Module.velmoraPresent) Module.velmoraPresent($0); }, rgba);
}
