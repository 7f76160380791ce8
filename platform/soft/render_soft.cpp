// render_soft.cpp -- the software renderer: raster.cpp draws the 640 x 480
// picture in memory, SDL's window surface shows it (XShm under X11).
// Where SDL has no window surface (its Wayland driver), an SDL renderer
// shows it instead, from a streaming texture: the picture itself at whole
// scales and for the bilinear filter, the picture scaled sharp here, at the
// window's size, between them.  Headless it needs no window at all, so a
// screenshot involves no GL.
#include "soft/render_soft.h"

#include "focus.h"
#include "sdl/sdl_local.h"
#include "soft/soft_texture.h"

#include <SDL.h>

#include <cstdio>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

const std::string &AppName();   // core.cpp

namespace {

bool active;
bool windowed;
std::vector<uint32_t> scaled;   // the picture scaled, for surfaces of other formats
SDL_Renderer *renderer;         // where there is no window surface
SDL_Texture *texture;           // the picture, RS_WIDTH x RS_HEIGHT
bool textureSmooth;             // the texture's scale mode
SDL_Texture *sharpTexture;      // the picture scaled sharp, sharpW x sharpH
int sharpW, sharpH;
int sharpRefusedW, sharpRefusedH;    // a size SDL gave no texture for
std::vector<uint32_t> sharpPixels;   // what sharpTexture holds
std::vector<uint32_t> sharpShown;    // the picture scaled into sharpPixels

// The filter of the picture's place: nearest at whole scales.
RsFilter FilterOf(const PictureRect &pr) {
    return !pr.smooth ? RS_NEAREST : pr.bilinear ? RS_BILINEAR : RS_SHARP;
}

// Black over the surface outside the rectangle.
void FillBars(SDL_Surface *s, const SDL_Rect &r) {
    const Uint32 black = SDL_MapRGB(s->format, 0, 0, 0);
    const SDL_Rect bars[4] = {
        {0, 0, s->w, r.y},                               // above
        {0, r.y + r.h, s->w, s->h - (r.y + r.h)},        // below
        {0, r.y, r.x, r.h},                              // left
        {r.x + r.w, r.y, s->w - (r.x + r.w), r.h},       // right
    };
    for (const SDL_Rect &b : bars)
        if (b.w > 0 && b.h > 0) SDL_FillRect(s, &b, black);
}

// An SDL renderer and a streaming texture of the picture's size, for a
// window without a surface.
bool StartRenderer(SDL_Window *win) {
    renderer = SDL_CreateRenderer(win, -1, 0);
    if (!renderer) return false;
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                RS_WIDTH, RS_HEIGHT);
    if (!texture) {
        SDL_DestroyRenderer(renderer);
        renderer = nullptr;
        return false;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    textureSmooth = false;
    SDL_RendererInfo info;
    if (g_opt.verbose && SDL_GetRendererInfo(renderer, &info) == 0)
        std::fprintf(stderr, "velmora: no window surface: presenting through SDL's %s renderer\n",
                     info.name);
    return true;
}

void StopSharp() {
    if (sharpTexture) SDL_DestroyTexture(sharpTexture);
    sharpTexture = nullptr;
    sharpW = sharpH = 0;
    std::vector<uint32_t>().swap(sharpPixels);
    std::vector<uint32_t>().swap(sharpShown);
}

void StopRenderer() {
    StopSharp();
    sharpRefusedW = sharpRefusedH = 0;
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    texture = nullptr;
    renderer = nullptr;
}

// The picture scaled sharp into sharpTexture, w x h: only the window pixels
// that the parts which changed since the last present reach are scaled and
// uploaded.  False when the texture cannot be had.
bool ScaleSharp(int w, int h) {
    if (!sharpTexture || sharpW != w || sharpH != h) {
        StopSharp();
        if (w == sharpRefusedW && h == sharpRefusedH) return false;   // not asked again each frame
        sharpTexture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
        if (!sharpTexture) {
            sharpRefusedW = w;
            sharpRefusedH = h;
            if (g_opt.verbose)
                std::fprintf(stderr, "velmora: no %d x %d texture (%s): the picture is scaled bilinearly\n", w, h,
                             SDL_GetError());
            return false;
        }
        SDL_SetTextureBlendMode(sharpTexture, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(sharpTexture, SDL_ScaleModeNearest);
        sharpW = w;
        sharpH = h;
        sharpPixels.resize(static_cast<size_t>(w) * h);
        RS_Scale(sharpPixels.data(), w * 4, w, h, RS_SHARP);
        const uint32_t *pic = RS_Pixels();
        sharpShown.assign(pic, pic + RS_WIDTH * RS_HEIGHT);
        if (SDL_UpdateTexture(sharpTexture, nullptr, sharpPixels.data(), w * 4) != 0) {
            StopSharp();
            return false;
        }
        return true;
    }
    static std::vector<WindowPart> parts;
    SWR_ScaleChanged(sharpShown, sharpPixels.data(), w * 4, w, h, RS_SHARP, parts);
    for (const WindowPart &p : parts) {
        const SDL_Rect rect{p.x, p.y, p.w, p.h};
        const uint32_t *from = sharpPixels.data() + static_cast<size_t>(p.y) * w + p.x;
        if (SDL_UpdateTexture(sharpTexture, &rect, from, w * 4) != 0) {
            StopSharp();   // made whole again next time
            return false;
        }
    }
    return true;
}

// The picture into the rectangle through the SDL renderer, black around.
void PresentThroughRenderer(const PictureRect &pr) {
    const RsFilter filter = FilterOf(pr);
    SDL_Texture *shown = texture;
    if (filter == RS_SHARP && ScaleSharp(pr.w, pr.h)) {
        shown = sharpTexture;
    } else {
        if (SDL_UpdateTexture(texture, nullptr, RS_Pixels(), RS_WIDTH * 4) != 0) return;
        if (pr.smooth != textureSmooth) {
            SDL_SetTextureScaleMode(texture, pr.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
            textureSmooth = pr.smooth;
        }
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    const SDL_Rect r{pr.x, pr.y, pr.w, pr.h};
    SDL_RenderCopy(renderer, shown, nullptr, &r);
    SDL_RenderPresent(renderer);
}

// What the window shows: the picture last presented into it, and where.
// A present compares the new picture with it and updates only the parts
// that changed (XShm sends no more than those to the X server).
std::vector<uint32_t> shownPicture;
bool shownValid;
const SDL_Surface *shownSurface;
const void *shownPixels;
int shownW, shownH, shownPitch;
PictureRect shownRect;
unsigned shownExposures;

constexpr int TILE = 16;   // picture pixels
constexpr int TILES_X = RS_WIDTH / TILE, TILES_Y = RS_HEIGHT / TILE;
static_assert(TILES_X * TILE == RS_WIDTH && TILES_Y * TILE == RS_HEIGHT, "whole tiles");

// The parts of the picture that differ from shownPicture, as rectangles of
// whole tiles in picture pixels (runs of a tile row, joined with the run of
// the same span below); shownPicture becomes the picture.
void ChangedParts(const uint32_t *pic, std::vector<uint32_t> &shownPicture,
                  std::vector<WindowPart> &parts) {
    bool changed[TILES_Y][TILES_X] = {};
    for (int y = 0; y < RS_HEIGHT; ++y) {
        const uint32_t *row = pic + y * RS_WIDTH;
        uint32_t *was = &shownPicture[static_cast<size_t>(y) * RS_WIDTH];
        if (std::memcmp(row, was, RS_WIDTH * 4) == 0) continue;
        bool *tiles = changed[y / TILE];
        for (int t = 0; t < TILES_X; ++t) {
            const uint32_t *a = row + t * TILE;
            uint32_t *b = was + t * TILE;
            if (!tiles[t]) {
                uint32_t d = 0;
                for (int i = 0; i < TILE; ++i) d |= a[i] ^ b[i];
                if (!d) continue;
                tiles[t] = true;
            }
            std::memcpy(b, a, TILE * 4);
        }
    }
    parts.clear();
    for (int ty = 0; ty < TILES_Y; ++ty) {
        for (int t = 0; t < TILES_X;) {
            if (!changed[ty][t]) {
                ++t;
                continue;
            }
            int end = t;
            while (end < TILES_X && changed[ty][end]) ++end;
            const WindowPart run{t * TILE, ty * TILE, (end - t) * TILE, TILE};
            bool joined = false;
            for (WindowPart &p : parts) {
                if (p.x == run.x && p.w == run.w && p.y + p.h == run.y) {
                    p.h += TILE;
                    joined = true;
                    break;
                }
            }
            if (!joined) parts.push_back(run);
            t = end;
        }
    }
}

// The window pixels of an r.w x r.h picture rectangle that a part of the
// picture can reach.  Nearest and sharp: those whose footprint overlaps it
// (a nearest pixel's centre lies in its footprint).  Bilinear: a pixel
// further, on every side, for the filter's neighbours and the rounding.
WindowPart ReachInWindow(const WindowPart &part, int w, int h, RsFilter filter) {
    const int more = filter == RS_BILINEAR ? 1 : 0;
    const int64_t x0 = static_cast<int64_t>(part.x - more) * w / RS_WIDTH - more;
    const int64_t y0 = static_cast<int64_t>(part.y - more) * h / RS_HEIGHT - more;
    const int64_t x1 = (static_cast<int64_t>(part.x + part.w + more) * w + RS_WIDTH - 1) / RS_WIDTH + more;
    const int64_t y1 = (static_cast<int64_t>(part.y + part.h + more) * h + RS_HEIGHT - 1) / RS_HEIGHT + more;
    const int cx0 = static_cast<int>(std::max<int64_t>(0, x0)), cy0 = static_cast<int>(std::max<int64_t>(0, y0));
    const int cx1 = static_cast<int>(std::min<int64_t>(w, x1)), cy1 = static_cast<int>(std::min<int64_t>(h, y1));
    return WindowPart{cx0, cy0, cx1 - cx0, cy1 - cy0};
}

}  // namespace

void SWR_ScaleChanged(std::vector<uint32_t> &shown, uint32_t *dst, int pitch, int w, int h, RsFilter filter,
                      std::vector<WindowPart> &parts) {
    parts.clear();
    if (shown.size() != static_cast<size_t>(RS_WIDTH) * RS_HEIGHT || !dst || w <= 0 || h <= 0) return;
    ChangedParts(RS_Pixels(), shown, parts);
    for (WindowPart &p : parts) {
        // Below the picture's own size sharp scaling is bilinear.
        const bool down = w < RS_WIDTH || h < RS_HEIGHT;
        p = ReachInWindow(p, w, h, filter == RS_SHARP && down ? RS_BILINEAR : filter);
        RS_ScalePart(dst, pitch, w, h, filter, p.x, p.y, p.w, p.h);
    }
}

namespace {

const Renderer &Table() {
    static const Renderer table = SoftRenderer(SWR_Present, SWR_Shutdown);
    return table;
}

}  // namespace

const Renderer *SWR_Start(bool inWindow) {
    if (active) return &Table();
    windowed = inWindow;
    if (windowed) {
        SDL_Window *win = W_Handle();
        if (!win) return nullptr;
        if (!SDL_GetWindowSurface(win)) {
            const std::string why = SDL_GetError();
            if (!StartRenderer(win)) {
                const std::string text = "cannot start the renderer: " + why + "; " + SDL_GetError();
                W_ErrorBox(AppName().c_str(), text.c_str());
                return nullptr;
            }
        }
    }
    active = true;
    RS_SetState(false, false);
    RS_Clear(0xFF000000u);
    return &Table();
}

void SWR_Shutdown() {
    active = false;
    StopRenderer();
    scaled.clear();
    scaled.shrink_to_fit();
    std::vector<uint32_t>().swap(shownPicture);
    shownValid = false;
}

// The picture into W_PictureRect(), straight into the surface's pixels
// when they are 32-bit xRGB (as on X11), else through a conversion.
static void PresentPicture();

// The keyboard's focus is outlined in the picture for the present only:
// the picture the game drew is as it was afterwards.
void SWR_Present() {
    FocusPaint(RS_Pixels());
    PresentPicture();
    FocusUnpaint(RS_Pixels());
}

static void PresentPicture() {
    if (!active || !windowed) return;
    SDL_Window *win = W_Handle();
    if (!win) return;
    const PictureRect pr = W_PictureRect();
    if (pr.w <= 0 || pr.h <= 0) return;
    if (renderer) {
        PresentThroughRenderer(pr);
        return;
    }
    SDL_Surface *s = SDL_GetWindowSurface(win);   // made again after a resize
    if (!s) return;
    SDL_Rect r{pr.x, pr.y, pr.w, pr.h};
    const bool fits = r.x >= 0 && r.y >= 0 && r.x + r.w <= s->w && r.y + r.h <= s->h;
    const Uint32 f = s->format->format;
    const bool direct = fits && (f == SDL_PIXELFORMAT_RGB888 || f == SDL_PIXELFORMAT_ARGB8888);
    // Only what changed, when the window still shows the last picture
    // where this one goes.
    const uint32_t *pic = RS_Pixels();
    const bool same = direct && shownValid && shownSurface == s && shownPixels == s->pixels &&
                      shownW == s->w && shownH == s->h && shownPitch == s->pitch &&
                      shownRect.x == pr.x && shownRect.y == pr.y &&
                      shownRect.w == pr.w && shownRect.h == pr.h && shownRect.smooth == pr.smooth && shownRect.bilinear == pr.bilinear &&
                      shownExposures == W_Exposures() && !SDL_MUSTLOCK(s);
    if (same) {
        static std::vector<WindowPart> parts;
        static std::vector<SDL_Rect> rects;
        auto *dst = reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(s->pixels) +
                                                 static_cast<long>(r.y) * s->pitch) + r.x;
        SWR_ScaleChanged(shownPicture, dst, s->pitch, r.w, r.h, FilterOf(pr), parts);
        if (parts.empty()) return;
        rects.clear();
        for (const WindowPart &p : parts) rects.push_back(SDL_Rect{r.x + p.x, r.y + p.y, p.w, p.h});
        SDL_UpdateWindowSurfaceRects(win, rects.data(), static_cast<int>(rects.size()));
        return;
    }
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
    if (direct) {
        auto *dst = reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(s->pixels) +
                                                 static_cast<long>(r.y) * s->pitch) + r.x;
        RS_Scale(dst, s->pitch, r.w, r.h, FilterOf(pr));
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    if (!direct) {
        scaled.resize(static_cast<size_t>(r.w) * r.h);
        RS_Scale(scaled.data(), r.w * 4, r.w, r.h, FilterOf(pr));
        SDL_Surface *from = SDL_CreateRGBSurfaceWithFormatFrom(scaled.data(), r.w, r.h, 32, r.w * 4,
                                                              SDL_PIXELFORMAT_ARGB8888);
        if (from) {
            SDL_Rect to = r;
            SDL_BlitSurface(from, nullptr, s, &to);
            SDL_FreeSurface(from);
        }
    }
    FillBars(s, r);
    SDL_UpdateWindowSurface(win);
    shownValid = direct;
    if (direct) {
        shownPicture.assign(pic, pic + RS_WIDTH * RS_HEIGHT);
        shownSurface = s;
        shownPixels = s->pixels;
        shownW = s->w;
        shownH = s->h;
        shownPitch = s->pitch;
        shownRect = pr;
        shownExposures = W_Exposures();
    }
}
