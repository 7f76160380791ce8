// web_render.cpp -- the renderer of the browser and Node builds: the
// software rasteriser (raster.cpp), the same pixels as the desktop's
// software renderer.  Headless (Node) it draws only the screenshots; in the
// page the finished picture goes to the canvas, which the page scales.
#include "focus.h"
#include "internal.h"
#include "soft/raster.h"
#include "web/web.h"

#include <emscripten.h>

#include <vector>

namespace {

bool active;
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

bool WaitingPicture(TextureData *tex);
void ForgetWaitingPicture(TextureData *tex);

// A picture held while its file is on its way has no pixels to upload yet
// (web_files.cpp fills it in).
void R_UploadTexture(TextureData *tex) {
    if (!WaitingPicture(tex)) SoftUploadTexture(tex);
}

void R_DeleteTexture(TextureData *tex) {
    if (!tex) return;
    ForgetWaitingPicture(tex);
    tex->id = 0;
}

void R_Clear(uint32_t argb) { RS_Clear(argb); }
void R_SetState(int alphaTest, int blendMode) { RS_SetState(alphaTest != 0, blendMode != 0); }

void R_DrawQuads(const TextureData *tex, const Quad *quads, int count) {
    if (active) SoftDrawQuads(tex, quads, count);
}

void R_Present() {
    if (!active) return;
    shown.resize(size_t(RS_WIDTH) * RS_HEIGHT * 4);
    // The keyboard's focus is outlined for the canvas only.
    FocusPaint(RS_Pixels());
    RS_CopyRGBA(shown.data());
    FocusUnpaint(RS_Pixels());
    PagePresent(shown.data());
}

void R_ReadPixels(std::vector<uint8_t> &rgba) {
    rgba.resize(size_t(RS_WIDTH) * RS_HEIGHT * 4);
    RS_CopyRGBA(rgba.data());
}
