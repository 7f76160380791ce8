// picture_check.cpp -- checks the pictures test_picture draws.
//
//   picture_check expect SHOT.png           the pixels the picture must have
//   picture_check compare A.png B.png       two screenshots of it agree
//   picture_check agree A.png B.png         two renderers' pictures agree
//   picture_check window SHOT.png GRAB.ppm SCALE
//                                           the window showed SHOT, each pixel
//                                           a SCALE x SCALE block
//   picture_check sharp SHOT.png GRAB.ppm [X,Y,W,H]
//                                           the window showed SHOT scaled
//                                           sharp to the grab's size (but
//                                           for the rectangle given, where
//                                           a compositor drew its pointer)
//
// Exit status 0 when all holds, 1 with a line per fault otherwise.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

struct Image {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;   // top row first
    const uint8_t *At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * w + x) * 3]; }
};

static bool LoadPng(const char *file, Image &img) {
    SDL_Surface *s = IMG_Load(file);
    if (!s) {
        std::fprintf(stderr, "cannot read %s: %s\n", file, IMG_GetError());
        return false;
    }
    SDL_Surface *c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(s);
    if (!c) return false;
    img.w = c->w;
    img.h = c->h;
    img.rgb.resize(static_cast<size_t>(img.w) * img.h * 3);
    SDL_LockSurface(c);
    for (int y = 0; y < img.h; ++y)
        std::memcpy(&img.rgb[static_cast<size_t>(y) * img.w * 3],
                    static_cast<uint8_t *>(c->pixels) + static_cast<size_t>(y) * c->pitch,
                    static_cast<size_t>(img.w) * 3);
    SDL_UnlockSurface(c);
    SDL_FreeSurface(c);
    return true;
}

// A binary PPM (P6, maxval 255) as xtool writes it.
static bool LoadPpm(const char *file, Image &img) {
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    int maxval = 0;
    in >> magic >> img.w >> img.h >> maxval;
    in.get();
    if (!in || magic != "P6" || maxval != 255 || img.w <= 0 || img.h <= 0) {
        std::fprintf(stderr, "cannot read %s as a PPM\n", file);
        return false;
    }
    img.rgb.resize(static_cast<size_t>(img.w) * img.h * 3);
    in.read(reinterpret_cast<char *>(img.rgb.data()), static_cast<std::streamsize>(img.rgb.size()));
    return static_cast<bool>(in);
}

static int Diff(const uint8_t *a, const uint8_t *b) {
    int d = 0;
    for (int i = 0; i < 3; ++i) d = std::max(d, std::abs(a[i] - b[i]));
    return d;
}

// ---------------------------------------------------------------------------
// What test_picture must show, pixel by pixel (within 2 a channel).
// ---------------------------------------------------------------------------

struct Expect {
    int x, y;
    uint8_t r, g, b;
    const char *what;
};

static const Expect EXPECTED[] = {
    {600, 400, 32, 48, 64, "untextured quad: its tint alone"},
    {20, 20, 255, 0, 0, "plain quad: red quarter"},
    {52, 20, 0, 255, 0, "plain quad: green quarter"},
    {20, 52, 0, 0, 255, "plain quad: blue quarter"},
    {52, 52, 255, 255, 255, "plain quad: white quarter"},
    {47, 20, 191, 64, 0, "bilinear: a quarter of green left of the seam"},
    {48, 20, 64, 191, 0, "bilinear: a quarter of red right of the seam"},
    {84, 20, 144, 152, 160, "blending: white at alpha 128 over the background"},
    {84, 52, 32, 48, 64, "clear texels leave the background"},
    {144, 32, 128, 64, 32, "tint multiplies channel by channel"},
    {192, 32, 40, 55, 71, "tint alpha 9 passes the alpha test"},
    {240, 32, 32, 48, 64, "tint alpha 8 fails the alpha test"},
    {48, 104, 255, 0, 0, "quarter turn clockwise: the left end on top"},
    {48, 152, 0, 255, 0, "quarter turn clockwise: the right end below"},
    {24, 128, 32, 48, 64, "quarter turn: narrower than before"},
    {104, 128, 0, 255, 0, "half turn about the vertical: mirrored, green left"},
    {152, 128, 255, 0, 0, "half turn about the vertical: mirrored, red right"},
    {200, 128, 0, 255, 0, "3/8 turn about the vertical: mirrored"},
    {216, 128, 255, 0, 0, "3/8 turn about the vertical: mirrored"},
    {182, 128, 32, 48, 64, "3/8 turn about the vertical: narrowed"},
    {272, 128, 0, 255, 255, "the last quad within capacity"},
    {320, 128, 32, 48, 64, "a quad beyond capacity is dropped"},
    {320, 32, 32, 48, 64, "a quad beyond capacity is dropped"},
};

static int CheckExpected(const Image &img) {
    if (img.w != 640 || img.h != 480) {
        std::printf("screenshot is %d x %d, not 640 x 480\n", img.w, img.h);
        return 1;
    }
    int faults = 0;
    for (const Expect &e : EXPECTED) {
        const uint8_t want[3] = {e.r, e.g, e.b};
        const uint8_t *got = img.At(e.x, e.y);
        if (Diff(got, want) > 2) {
            std::printf("(%d, %d) is %d,%d,%d, not %d,%d,%d: %s\n", e.x, e.y, got[0], got[1],
                        got[2], e.r, e.g, e.b, e.what);
            ++faults;
        }
    }
    return faults ? 1 : 0;
}

// Two screenshots agree: every channel within 2, allowing a tiny fraction
// of pixels (1 in 2000) to differ more, as rasterisers may at quad edges.
static int Compare(const Image &a, const Image &b) {
    if (a.w != b.w || a.h != b.h) {
        std::printf("sizes differ: %d x %d and %d x %d\n", a.w, a.h, b.w, b.h);
        return 1;
    }
    long off = 0;
    int worst = 0;
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x) {
            const int d = Diff(a.At(x, y), b.At(x, y));
            worst = std::max(worst, d);
            if (d > 2) ++off;
        }
    const long allowed = static_cast<long>(a.w) * a.h / 2000;
    std::printf("%ld pixels differ by more than 2 (worst %d); %ld allowed\n", off, worst, allowed);
    return off > allowed ? 1 : 0;
}

// Two renderers' pictures of one frame agree: every channel within 8 in
// all but 0.1 % of the pixels, and within 48 in all but 0.01 % (quad
// edges, where two rasterisers may round a pixel centre either way).
static int Agree(const Image &a, const Image &b) {
    if (a.w != b.w || a.h != b.h) {
        std::printf("sizes differ: %d x %d and %d x %d\n", a.w, a.h, b.w, b.h);
        return 1;
    }
    long over8 = 0, over48 = 0;
    int worst = 0, wx = 0, wy = 0;
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x) {
            const int d = Diff(a.At(x, y), b.At(x, y));
            if (d > worst) worst = d, wx = x, wy = y;
            over8 += d > 8;
            over48 += d > 48;
        }
    const long n = static_cast<long>(a.w) * a.h;
    const long allow8 = n / 1000, allow48 = n / 10000;
    std::printf("%ld pixels differ by more than 8 (%ld allowed), %ld by more than 48 (%ld allowed); "
                "worst %d at (%d, %d)\n", over8, allow8, over48, allow48, worst, wx, wy);
    return over8 > allow8 || over48 > allow48 ? 1 : 0;
}

// The window grab shows each screenshot pixel as a scale x scale block.
static int CheckWindow(const Image &shot, const Image &grab, int scale) {
    if (grab.w != shot.w * scale || grab.h != shot.h * scale) {
        std::printf("window is %d x %d, not %d x %d\n", grab.w, grab.h, shot.w * scale,
                    shot.h * scale);
        return 1;
    }
    long off = 0;
    for (int y = 0; y < grab.h; ++y)
        for (int x = 0; x < grab.w; ++x)
            if (Diff(grab.At(x, y), shot.At(x / scale, y / scale)) > 2) {
                if (off < 5)
                    std::printf("window pixel (%d, %d) differs from picture pixel (%d, %d)\n", x, y,
                                x / scale, y / scale);
                ++off;
            }
    if (off) std::printf("%ld window pixels differ\n", off);
    return off ? 1 : 0;
}

// The grab shows the screenshot scaled sharp: every window pixel whose
// footprint lies inside one picture pixel has its colour exactly, and one
// where picture pixels meet lies between their colours.
struct Skip {
    int x = 0, y = 0, w = 0, h = 0;
    bool Has(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

static int CheckSharp(const Image &shot, const Image &grab, const Skip &skip) {
    if (grab.w < shot.w || grab.h < shot.h) {
        std::printf("window is %d x %d, smaller than the picture\n", grab.w, grab.h);
        return 1;
    }
    // The picture pixels a window pixel's footprint covers along one axis.
    const auto cover = [](int i, int size, int source, int &first, int &last) {
        const long lo = static_cast<long>(i) * source, hi = lo + source;
        first = static_cast<int>(lo / size);
        last = static_cast<int>((hi - 1) / size);
    };
    long pure = 0, off = 0, offMixed = 0;
    for (int y = 0; y < grab.h; ++y) {
        int y0, y1;
        cover(y, grab.h, shot.h, y0, y1);
        for (int x = 0; x < grab.w; ++x) {
            if (skip.Has(x, y)) continue;
            int x0, x1;
            cover(x, grab.w, shot.w, x0, x1);
            const uint8_t *got = grab.At(x, y);
            if (x0 == x1 && y0 == y1) {
                ++pure;
                if (Diff(got, shot.At(x0, y0)) != 0) {
                    if (off < 5)
                        std::printf("window pixel (%d, %d) is %d,%d,%d, not picture pixel (%d, %d)'s %d,%d,%d\n", x,
                                    y, got[0], got[1], got[2], x0, y0, shot.At(x0, y0)[0], shot.At(x0, y0)[1],
                                    shot.At(x0, y0)[2]);
                    ++off;
                }
                continue;
            }
            for (int k = 0; k < 3; ++k) {
                int lo = 255, hi = 0;
                for (int sy = y0; sy <= y1; ++sy)
                    for (int sx = x0; sx <= x1; ++sx)
                        lo = std::min<int>(lo, shot.At(sx, sy)[k]), hi = std::max<int>(hi, shot.At(sx, sy)[k]);
                if (got[k] + 1 < lo || got[k] > hi + 1) {
                    if (offMixed < 5)
                        std::printf("window pixel (%d, %d) channel %d is %d, outside %d..%d of the pixels it covers\n",
                                    x, y, k, got[k], lo, hi);
                    ++offMixed;
                    break;
                }
            }
        }
    }
    std::printf("%ld of %ld flat-block pixels differ, %ld mixed pixels out of range\n", off, pure, offMixed);
    return off || offMixed ? 1 : 0;
}

int main(int argc, char **argv) {
    const std::string cmd = argc > 1 ? argv[1] : "";
    Image a, b;
    if (cmd == "expect" && argc == 3) {
        return LoadPng(argv[2], a) ? CheckExpected(a) : 1;
    }
    if (cmd == "compare" && argc == 4) {
        return LoadPng(argv[2], a) && LoadPng(argv[3], b) ? Compare(a, b) : 1;
    }
    if (cmd == "agree" && argc == 4) {
        return LoadPng(argv[2], a) && LoadPng(argv[3], b) ? Agree(a, b) : 1;
    }
    if (cmd == "window" && argc == 5) {
        const int scale = std::atoi(argv[4]);
        return LoadPng(argv[2], a) && LoadPpm(argv[3], b) && scale > 0 ? CheckWindow(a, b, scale) : 1;
    }
    Skip skip;
    if (cmd == "sharp" && argc == 5 &&
        std::sscanf(argv[4], "%d,%d,%d,%d", &skip.x, &skip.y, &skip.w, &skip.h) != 4) {
        std::fprintf(stderr, "picture_check: %s is not X,Y,W,H\n", argv[4]);
        return 2;
    }
    if (cmd == "sharp" && (argc == 4 || argc == 5)) {
        return LoadPng(argv[2], a) && LoadPpm(argv[3], b) ? CheckSharp(a, b, skip) : 1;
    }
    std::fprintf(stderr, "usage: picture_check expect SHOT | compare A B | agree A B | window SHOT GRAB SCALE"
                         " | sharp SHOT GRAB [X,Y,W,H]\n");
    return 2;
}
