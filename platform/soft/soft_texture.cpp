// soft_texture.cpp -- textures and drawing for the software rasteriser,
// shared by the desktop's software renderer (render_soft.cpp) and the
// browser's (web_render.cpp).
#include "internal.h"
#include "soft/raster.h"

#include <vector>

namespace {

unsigned nextId = 1;

}  // namespace

// The texels are kept in the rasteriser's format, with the blocks of them
// that are opaque; the decoded bytes are then let go, so a picture is held
// once.
void SoftUploadTexture(TextureData *tex) {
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
void SoftDrawQuads(const TextureData *tex, const Quad *quads, int count) {
    if (tex && tex->id && !tex->texels.empty()) {
        const RsTexture t{tex->texels.data(), tex->width, tex->height,
                          tex->opaque.empty() ? nullptr : tex->opaque.data()};
        RS_DrawQuads(&t, quads, count);
    } else {
        RS_DrawQuads(nullptr, quads, count);
    }
}
