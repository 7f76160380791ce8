// render_gl.h -- the OpenGL renderer, on the window made for OpenGL: its
// operations, and the table they fill (render.h).
#pragma once

#include "render.h"

// Starts it; its table, or null when it cannot start (quietFailure: then
// without a word, the caller falls back).
const Renderer *GLR_Start(bool quietFailure);

bool GLR_Init(bool quietFailure);
void GLR_Shutdown();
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
