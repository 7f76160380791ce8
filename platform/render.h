// render.h -- the two renderers behind R_* (render.cpp chooses and
// dispatches): OpenGL in render_gl.cpp, software in render_soft.cpp.
#pragma once

#include "internal.h"

// quietFailure: say nothing when it cannot start (the caller falls back).
bool GLR_Init(bool quietFailure);
void GLR_Shutdown();
bool GLR_Active();
bool GLR_Lost();
// The GL_RENDERER string of the context, "" without one.
const char *GLR_Name();
void GLR_UploadTexture(TextureData *tex);
void GLR_DeleteTexture(TextureData *tex);
void GLR_Clear(uint32_t argb);
void GLR_SetState(int alphaTest, int blendMode);
void GLR_DrawQuads(const TextureData *tex, const Quad *quads, int count);
void GLR_Present();
void GLR_ReadPixels(std::vector<uint8_t> &rgba);

// The software renderer draws with raster.cpp and presents through SDL's
// window surface; headless it needs no window.
bool SWR_Init(bool windowed);
void SWR_Shutdown();
bool SWR_Active();
void SWR_UploadTexture(TextureData *tex);
void SWR_DeleteTexture(TextureData *tex);
void SWR_DrawQuads(const TextureData *tex, const Quad *quads, int count);
void SWR_Present();

// A rectangle of window pixels, relative to the picture's place.
struct WindowPart {
    int x, y, w, h;
};
// Brings a w x h window rectangle at dst (pitch in bytes) that shows shown
// (the last picture, RS_WIDTH x RS_HEIGHT) scaled the same way up to the
// picture now: only the window pixels the changed tiles can reach are
// written, parts gets them, and shown becomes the picture.
void SWR_ScaleChanged(std::vector<uint32_t> &shown, uint32_t *dst, int pitch, int w, int h, RsFilter filter,
                      std::vector<WindowPart> &parts);
