// soft_texture.cpp -- textures and drawing for the software rasteriser,
// shared by the desktop's software renderer (render_soft.cpp) and the
// browser's (web_render.cpp).
#include "soft/soft_texture.h"

#include "soft/raster.h"

#include <vector>

namespace {

unsigned nextId = 1;

// The texels are kept in the rasteriser's format, with the blocks of them
// that are opaque; the decoded bytes are then let go, so a picture is held
// once.
void UploadTexture(TextureData *tex) {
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

// A texture that lost its texels, or never had an id, draws as the tint.
void DrawQuads(const TextureData *tex, const Quad *quads, int count) {
    if (tex && tex->id && !tex->texels.empty()) {
        const RsTexture t{tex->texels.data(), tex->width, tex->height,
                          tex->opaque.empty() ? nullptr : tex->opaque.data()};
        RS_DrawQuads(&t, quads, count);
    } else {
        RS_DrawQuads(nullptr, quads, count);
    }
}

void DeleteTexture(TextureData *tex) {
    if (tex) tex->id = 0;
}

void Clear(uint32_t argb) { RS_Clear(argb); }

void SetState(int alphaTest, int blendMode) { RS_SetState(alphaTest != 0, blendMode != 0); }

void ReadPixels(std::vector<uint8_t> &rgba) {
    rgba.assign(static_cast<size_t>(RS_WIDTH) * RS_HEIGHT * 4, 0);
    RS_CopyRGBA(rgba.data());
}

}  // namespace

Renderer SoftRenderer(void (*present)(), void (*shutdown)()) {
    return {"software", shutdown, nullptr, UploadTexture, DeleteTexture, Clear, SetState, DrawQuads, present,
            ReadPixels};
}
