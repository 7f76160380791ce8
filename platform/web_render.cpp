// web_render.cpp -- the renderer of the browser and Node builds: the
// software rasteriser (raster.cpp), the same pixels as the desktop's
// software renderer.  Headless (Node) it draws only the screenshots; in the
// page the finished picture goes to the canvas, which the page scales.
#include "internal.h"
#include "raster.h"
#include "web.h"

#include <emscripten.h>

#include <vector>

namespace {

bool active;
unsigned nextId = 1;
std::vector<uint8_t> shown;   // the picture as RGBA bytes for the canvas

}  // namespace

void R_Choose(bool) {}
bool R_WantsGLWindow() { return false; }

bool R_Init() {
    active = true;
    RS_SetState(false, false);
    RS_Clear(0xFF000000u);
    return true;
}

void R_Shutdown() {
    active = false;
    std::vector<uint8_t>().swap(shown);
}

bool R_Active() { return active; }
bool R_Ready() { return active; }
const char *R_Name() { return active ? "software" : "none"; }

// The texels are kept in the rasteriser's format; the decoded bytes go.
void R_UploadTexture(TextureData *tex) {
    if (!tex || tex->width <= 0 || tex->height <= 0) return;
    const size_t n = static_cast<size_t>(tex->width) * tex->height;
    if (tex->texels.size() != n) {
        if (tex->rgba.size() < n * 4) return;
        tex->texels.resize(n);
        RS_FromRGBA(tex->rgba.data(), static_cast<long>(n), tex->texels.data());
    }
    tex->opaque.resize(static_cast<size_t>(RS_OpaqueWords(tex->width)) * tex->height);
    RS_FindOpaque(tex->texels.data(), tex->width, tex->height, tex->opaque.data());
    std::vector<uint8_t>().swap(tex->rgba);
    tex->id = nextId++;
    if (nextId == 0) nextId = 1;
}

void R_DeleteTexture(TextureData *tex) {
    if (tex) tex->id = 0;
}

void R_Clear(uint32_t argb) { RS_Clear(argb); }
void R_SetState(int alphaTest, int blendMode) { RS_SetState(alphaTest != 0, blendMode != 0); }

void R_DrawQuads(const TextureData *tex, const Quad *quads, int count) {
    if (!active) return;
    if (tex && tex->id && !tex->texels.empty()) {
        const RsTexture t{tex->texels.data(), tex->width, tex->height,
                          tex->opaque.empty() ? nullptr : tex->opaque.data()};
        RS_DrawQuads(&t, quads, count);
    } else {
        RS_DrawQuads(nullptr, quads, count);
    }
}

void R_Present() {
    if (!active) return;
    shown.resize(size_t(RS_WIDTH) * RS_HEIGHT * 4);
    RS_CopyRGBA(shown.data());
    PagePresent(shown.data());
}

void R_ReadPixels(std::vector<uint8_t> &rgba) {
    rgba.resize(size_t(RS_WIDTH) * RS_HEIGHT * 4);
    RS_CopyRGBA(rgba.data());
}
