// render.cpp -- the calls of the platform to the renderer that draws: each
// goes through the table of operations it filled (render.h).
#include "render.h"
#include "testing.h"

namespace {

const Renderer *active = nullptr;

// Frames in which tests have the renderer lost (testing.h).
long lostFirst = 1, lostLast = 0;

}  // namespace

void R_Use(const Renderer *r) { active = r; }

void R_Shutdown() {
    if (active) active->shutdown();
    active = nullptr;
}

bool R_Active() { return active != nullptr; }

void TestLoseRenderer(long first, long last) {
    lostFirst = first;
    lostLast = last;
}

bool R_Ready() {
    if (g_frame >= lostFirst && g_frame <= lostLast) return false;
    return active && !(active->lost && active->lost());
}

const char *R_Name() { return active ? active->name : "none"; }

void R_UploadTexture(TextureData *tex) {
    if (active) active->uploadTexture(tex);
}

void R_DeleteTexture(TextureData *tex) {
    if (active) active->deleteTexture(tex);
}

void R_Clear(uint32_t argb) {
    if (active) active->clear(argb);
}

void R_SetState(int alphaTest, int blendMode) {
    if (active) active->setState(alphaTest, blendMode);
}

void R_DrawQuads(const TextureData *tex, const Quad *quads, int count) {
    if (active && quads && count > 0) active->drawQuads(tex, quads, count);
}

void R_Present() {
    if (active) active->present();
}

void R_ReadPixels(std::vector<uint8_t> &rgba) {
    if (active)
        active->readPixels(rgba);
    else
        rgba.assign(size_t(640) * 480 * 4, 0);
}
