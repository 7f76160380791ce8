// png.cpp -- PNG pictures in and out, through SDL_image.
#include "internal.h"
#include "outfile.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

// Fills tex with RGBA rows packed without gaps. Nothing in tex changes until decoding and
// conversion have both succeeded, so a refused file leaves it as it was.
bool DecodePngPixels(const std::vector<uint8_t> &bytes, TextureData &tex) {
    // The stream reads bytes in place, without a copy; an empty vector gives no stream and so
    // false.
    SDL_RWops *rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return false;
    // PNG only: IMG_LoadTyped_RW would hand a file of any other kind it
    // knows (BMP, GIF, SVG, ...) to that kind's decoder, whatever its name.
    SDL_Surface *img = IMG_isPNG(rw) ? IMG_LoadPNG_RW(rw) : nullptr;
    // Closed before img is tested, so both outcomes release it; a decoded surface has its own
    // pixels.
    SDL_RWclose(rw);
    if (!img) return false;
    SDL_Surface *rgba = SDL_ConvertSurfaceFormat(img, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(img);
    if (!rgba) return false;
    tex.width = rgba->w;
    tex.height = rgba->h;
    tex.rgba.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(&tex.rgba[static_cast<size_t>(y) * rgba->w * 4],
                    static_cast<uint8_t *>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                    static_cast<size_t>(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return tex.width > 0 && tex.height > 0;
}

// ---------------------------------------------------------------------------
// PNG in memory
// ---------------------------------------------------------------------------

static size_t AppendWrite(SDL_RWops *rw, const void *p, size_t size, size_t n) {
    // data1 is the vector EncodePng put there. The result counts items of the given size, not
    // bytes, as SDL's write expects.
    auto *v = static_cast<std::vector<uint8_t> *>(rw->hidden.unknown.data1);
    const uint8_t *b = static_cast<const uint8_t *>(p);
    v->insert(v->end(), b, b + size * n);
    return n;
}

static Sint64 AppendSize(SDL_RWops *rw) {
    return static_cast<Sint64>(static_cast<std::vector<uint8_t> *>(rw->hidden.unknown.data1)->size());
}

// Ignores the offset and answers with the end, the only place AppendWrite can write.
static Sint64 AppendSeek(SDL_RWops *rw, Sint64, int) { return AppendSize(rw); }

static size_t AppendRead(SDL_RWops *, void *, size_t, size_t) { return 0; }

// Frees the stream alone; the vector belongs to EncodePng's caller.
static int AppendClose(SDL_RWops *rw) {
    SDL_FreeRW(rw);
    return 0;
}

// Alpha is dropped. Bad sizes or too few pixels leave png empty, but a save failing midway may
// leave part of a file in it.
bool EncodePng(const std::vector<uint8_t> &rgba, int width, int height, std::vector<uint8_t> &png) {
    png.clear();
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) return false;
    SDL_Surface *s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 24, SDL_PIXELFORMAT_RGB24);
    if (!s) return false;
    SDL_LockSurface(s);
    for (int y = 0; y < height; ++y) {
        const uint8_t *src = &rgba[static_cast<size_t>(y) * width * 4];
        // SDL pads rows to four bytes: at width 5 a row has 15 bytes but a pitch of 16, so row 2
        // starts at byte 32, not 30.
        uint8_t *dst = static_cast<uint8_t *>(s->pixels) + static_cast<size_t>(y) * s->pitch;
        for (int x = 0; x < width; ++x) {
            dst[x * 3 + 0] = src[x * 4 + 0];
            dst[x * 3 + 1] = src[x * 4 + 1];
            dst[x * 3 + 2] = src[x * 4 + 2];
        }
    }
    SDL_UnlockSurface(s);
    SDL_RWops *rw = SDL_AllocRW();
    bool ok = false;
    if (rw) {
        rw->type = SDL_RWOPS_UNKNOWN;
        rw->size = AppendSize;
        rw->seek = AppendSeek;
        rw->read = AppendRead;
        rw->write = AppendWrite;
        rw->close = AppendClose;
        rw->hidden.unknown.data1 = &png;
        // The 1 hands rw to the saver to close, hence no close here.
        ok = IMG_SavePNG_RW(s, rw, 1) == 0 && !png.empty();
    }
    SDL_FreeSurface(s);
    return ok;
}
