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

bool R_Init() { return false; }
void R_Shutdown() {}
bool R_Active() { return false; }
void R_UploadTexture(TextureData *) {}
void R_DeleteTexture(TextureData *) {}
void R_Clear(uint32_t) {}
void R_SetState(int, int) {}
void R_DrawQuads(const TextureData *, const Quad *, int) {}
void R_Present() {}
void R_ReadPixels(std::vector<uint8_t> &rgba) { rgba.clear(); }
bool R_SavePNG(const char *) { return false; }
