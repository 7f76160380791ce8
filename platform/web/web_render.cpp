// web_render.cpp -- the renderer of the browser and Node builds: the
// software rasteriser's operations (soft_texture.cpp, the same pixels as the
// desktop's software renderer) with a present of its own, and pictures that
// may still be on their way.  Headless (Node) it draws only the
// screenshots; in the page the finished picture goes to the canvas, which
// the page scales.
#include "focus.h"
#include "soft/raster.h"
#include "soft/soft_texture.h"
#include "web/web.h"

#include <cstring>
#include <vector>

bool WaitingPicture(TextureData *tex);
void ForgetWaitingPicture(TextureData *tex);

namespace {

std::vector<uint8_t> shown;      // the picture as RGBA bytes for the canvas
std::vector<uint32_t> presented; // the picture the canvas shows, as drawn

// Rows [y0, y1) of picture as R, G, B, A bytes into shown.
void ToRGBA(const uint32_t *picture, int y0, int y1) {
    uint8_t *out = shown.data() + static_cast<size_t>(y0) * RS_WIDTH * 4;
    for (const uint32_t *p = picture + y0 * RS_WIDTH, *end = picture + y1 * RS_WIDTH; p < end; ++p) {
        out[0] = static_cast<uint8_t>(*p >> 16);
        out[1] = static_cast<uint8_t>(*p >> 8);
        out[2] = static_cast<uint8_t>(*p);
        out[3] = static_cast<uint8_t>(*p >> 24);
        out += 4;
    }
}

// Only the rows that differ from the picture the canvas shows are handed
// to the page (the canvas keeps the rest).
void Present() {
    const size_t words = size_t(RS_WIDTH) * RS_HEIGHT;
    const bool first = presented.size() != words;
    shown.resize(words * 4);
    presented.resize(words);
    // The keyboard's focus is outlined for the canvas only.
    const uint32_t *pic = RS_Pixels();
    FocusPaint(RS_Pixels());
    int y0 = first ? 0 : RS_HEIGHT, y1 = first ? RS_HEIGHT : 0;
    if (!first) {
        for (int y = 0; y < RS_HEIGHT; ++y) {
            const size_t at = static_cast<size_t>(y) * RS_WIDTH;
            if (std::memcmp(pic + at, presented.data() + at, RS_WIDTH * 4) == 0) continue;
            if (y0 > y) y0 = y;
            y1 = y + 1;
        }
    }
    if (y1 > y0) {
        std::memcpy(presented.data() + static_cast<size_t>(y0) * RS_WIDTH, pic + static_cast<size_t>(y0) * RS_WIDTH,
                    static_cast<size_t>(y1 - y0) * RS_WIDTH * 4);
        ToRGBA(pic, y0, y1);
    }
    FocusUnpaint(RS_Pixels());
    PagePresent(shown.data(), y0 < y1 ? y0 : 0, y0 < y1 ? y1 : 0);
}

void Shutdown() {
    std::vector<uint8_t>().swap(shown);
    std::vector<uint32_t>().swap(presented);
}

const Renderer soft = SoftRenderer(Present, Shutdown);

// A picture held while its file is on its way has no pixels to upload yet
// (web_files.cpp fills it in).
void UploadTexture(TextureData *tex) {
    if (!WaitingPicture(tex)) soft.uploadTexture(tex);
}

void DeleteTexture(TextureData *tex) {
    if (!tex) return;
    ForgetWaitingPicture(tex);
    soft.deleteTexture(tex);
}

}  // namespace

void R_Choose(bool) {}
bool R_WantsGLWindow() { return false; }

bool R_Init() {
    static Renderer table = [] {
        Renderer r = soft;
        r.uploadTexture = UploadTexture;
        r.deleteTexture = DeleteTexture;
        return r;
    }();
    RS_SetState(false, false);
    RS_Clear(0xFF000000u);
    R_Use(&table);
    return true;
}
