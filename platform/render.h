// render.h -- the table of a renderer's operations.  Each renderer fills
// one: OpenGL (gl/render_gl.cpp), software (soft/render_soft.cpp) and the
// browser's (web/web_render.cpp, the software one's operations with a
// present of its own).  The build's backend starts one and hands its table
// to R_Use; every R_* call of internal.h goes through it (render.cpp).
#pragma once

#include "internal.h"

#include <vector>

struct Renderer {
    const char *name;   // "gl", "software"
    void (*shutdown)();
    // True while it cannot draw at all (a lost GL context); null: never.
    bool (*lost)();
    void (*uploadTexture)(TextureData *tex);   // sets tex->id
    void (*deleteTexture)(TextureData *tex);
    void (*clear)(uint32_t argb);
    // Any blend mode but 0 is source-alpha blending.
    void (*setState)(int alphaTest, int blendMode);
    void (*drawQuads)(const TextureData *tex, const Quad *quads, int count);
    void (*present)();
    // The 640 x 480 picture, top row first, RGBA.
    void (*readPixels)(std::vector<uint8_t> &rgba);
};

// The renderer that now draws (null: none).
void R_Use(const Renderer *r);
