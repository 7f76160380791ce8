// png.cpp -- pictures from PNG bytes, through SDL_image.
#include "internal.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

// Leaves tex alone until the picture is decoded and converted, so an early failure does not
// disturb it.
bool DecodePngPixels(const std::vector<uint8_t> &bytes, TextureData &tex) {
    // The stream reads straight from bytes without a copy, so it must be closed before bytes goes
    // away.
    SDL_RWops *rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return false;
    // PNG only: IMG_LoadTyped_RW would hand a file of any other kind it
    // knows (BMP, GIF, SVG, ...) to that kind's decoder, whatever its name.
    SDL_Surface *img = IMG_isPNG(rw) ? IMG_LoadPNG_RW(rw) : nullptr;
    // Neither of the two calls above closes the stream, so it is closed here on both outcomes.
    SDL_RWclose(rw);
    if (!img) return false;
    // RGBA32 means the bytes R, G, B, A in memory order on either endianness.
    SDL_Surface *rgba = SDL_ConvertSurfaceFormat(img, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(img);
    if (!rgba) return false;
    tex.width = rgba->w;
    tex.height = rgba->h;
    tex.rgba.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
    SDL_LockSurface(rgba);
    // Copied row by row because a surface row (pitch) may be longer than width * 4, while tex.rgba
    // has no gaps.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(&tex.rgba[static_cast<size_t>(y) * rgba->w * 4],
                    static_cast<uint8_t *>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                    static_cast<size_t>(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return tex.width > 0 && tex.height > 0;
}
