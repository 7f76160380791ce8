// scale.cpp -- the finished 640 x 480 picture scaled into the window.
//
// Three filters (raster.h):
//   - nearest, for whole scales: each window pixel shows the picture pixel
//     under its centre;
//   - sharp, for the scales in between: each window pixel shows the picture
//     pixels its footprint covers, weighted by how much of it each covers.
//     At a scale of at least 1 a footprint covers one picture pixel (a flat
//     block of its colour) or, where two meet, two of them (the one window
//     row or column that mixes them);
//   - bilinear, the soft picture: the four picture pixels around each
//     window pixel's centre.
//
// A window row is built once for each picture row (or pair of rows, where
// two meet) and copied to every window row that shows the same.
#include "soft/raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int MAX_SIDE = 1 << 15;   // window pixels along a side

// One axis of the sharp filter: for each window pixel, the picture pixel
// its footprint starts in and the weight (of 256) of the next one, 0 where
// the footprint lies inside one picture pixel.
struct SharpAxis {
    int size = 0, source = 0;
    std::vector<int32_t> at;
    std::vector<uint16_t> weight;
    std::vector<int32_t> mixed;   // the window pixels with a weight
    std::vector<int32_t> first;   // each picture pixel's first window pixel, and size
};

void MakeAxis(SharpAxis &a, int size, int source) {
    if (a.size == size && a.source == source) return;
    a.size = size;
    a.source = source;
    a.at.resize(size);
    a.weight.resize(size);
    a.mixed.clear();
    a.first.assign(source + 1, size);
    for (int i = 0; i < size; ++i) {
        // The footprint [i, i + 1) window pixels is [i, i + 1) * source /
        // size picture pixels; in units of 1 / size picture pixel it is
        // [i * source, (i + 1) * source).
        int64_t p = static_cast<int64_t>(i) * source / size;
        const int64_t end = static_cast<int64_t>(i + 1) * source, edge = (p + 1) * size;
        int64_t f = 0;
        if (end > edge) {
            f = ((end - edge) * 256 + source / 2) / source;
            if (f >= 256) ++p, f = 0;
        }
        if (p > source - 1) p = source - 1, f = 0;
        a.at[i] = static_cast<int32_t>(p);
        a.weight[i] = static_cast<uint16_t>(f);
        if (a.first[p] > i) a.first[p] = i;
        if (f) a.mixed.push_back(i);
    }
}

// a x (256 - f) + b x f, channel by channel, rounded; alpha opaque.
inline uint32_t Mix(uint32_t a, uint32_t b, uint32_t f) {
    const uint32_t g = 256 - f;
    const uint32_t rb = ((a & 0x00FF00FFu) * g + (b & 0x00FF00FFu) * f + 0x00800080u) >> 8;
    const uint32_t ag = ((a >> 8) & 0x00FF00FFu) * g + ((b >> 8) & 0x00FF00FFu) * f + 0x00800080u;
    return (rb & 0x00FF00FFu) | (ag & 0xFF00FF00u) | 0xFF000000u;
}

// out[x] = Mix(a[x], b[x], f) for n pixels.
void MixRows(uint32_t *out, const uint32_t *a, const uint32_t *b, uint32_t f, int n) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i wf = _mm_set1_epi16(static_cast<short>(f)), wg = _mm_set1_epi16(static_cast<short>(256 - f));
    const __m128i half = _mm_set1_epi16(128);
    for (; x + 4 <= n; x += 4) {
        const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i *>(a + x));
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + x));
        // 16-bit lanes: 255 x 256 + 128 fits when read unsigned.
        const __m128i lo = _mm_srli_epi16(
            _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(va, zero), wg),
                                        _mm_mullo_epi16(_mm_unpacklo_epi8(vb, zero), wf)),
                          half),
            8);
        const __m128i hi = _mm_srli_epi16(
            _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(va, zero), wg),
                                        _mm_mullo_epi16(_mm_unpackhi_epi8(vb, zero), wf)),
                          half),
            8);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; x < n; ++x) out[x] = Mix(a[x], b[x], f);
}

// One window row of the sharp filter, columns [x0, x1), from a picture
// row: each picture pixel filled over its window pixels four at a time (out
// has room for three more past the end), then the mixed ones.
void SharpRow(uint32_t *out, const uint32_t *src, const SharpAxis &ax, int x0, int x1) {
    const int32_t *at = ax.at.data(), *first = ax.first.data();
    for (int p = at[x0]; p <= at[x1 - 1]; ++p) {
        const uint32_t c = src[p] | 0xFF000000u;
        int x = first[p];
        const int end = first[p + 1];
#if defined(__SSE2__)
        const __m128i v = _mm_set1_epi32(static_cast<int>(c));
        for (; x < end; x += 4) _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x), v);
#else
        for (; x < end; ++x) out[x] = c;
#endif
    }
    const auto firstMixed = std::lower_bound(ax.mixed.begin(), ax.mixed.end(), x0);
    for (auto i = firstMixed; i != ax.mixed.end() && *i < x1; ++i) {
        const int x = *i;
        out[x] = Mix(src[at[x]], src[at[x] + 1], ax.weight[x]);
    }
}

void Sharp(const uint32_t *picture, uint8_t *base, int pitch, int w, int h, int px, int py, int pw, int ph) {
    static SharpAxis ax, ay;
    static uint32_t blended[RS_WIDTH];
    static uint32_t line[MAX_SIDE + 4];
    MakeAxis(ax, w, RS_WIDTH);
    MakeAxis(ay, h, RS_HEIGHT);
    const int x1 = px + pw;
    int32_t lastRow = -1;
    uint32_t lastWeight = 0;
    for (int y = py; y < py + ph; ++y) {
        const int32_t sy = ay.at[y];
        const uint32_t fy = ay.weight[y];
        auto *out = reinterpret_cast<uint32_t *>(base + static_cast<long>(y) * pitch);
        if (sy != lastRow || fy != lastWeight) {
            const uint32_t *src = picture + sy * RS_WIDTH;
            if (fy) {
                MixRows(blended, src, src + RS_WIDTH, fy, RS_WIDTH);
                src = blended;
            }
            SharpRow(line, src, ax, px, x1);
            lastRow = sy;
            lastWeight = fy;
        }
        std::memcpy(out + px, line + px, static_cast<size_t>(pw) * 4);
    }
}

void Nearest(const uint32_t *picture, uint8_t *base, int pitch, int w, int h, int px, int py, int pw, int ph) {
    // A window row that shows the same picture row as the one above it is
    // a copy of it.
    static int xs[MAX_SIDE];
    const int end = px + pw;
    for (int x = px; x < end; ++x) xs[x] = static_cast<int>((2LL * x + 1) * RS_WIDTH / (2LL * w));
    int lastSy = -1;
    const uint32_t *lastOut = nullptr;
    for (int y = py; y < py + ph; ++y) {
        const int sy = static_cast<int>((2LL * y + 1) * RS_HEIGHT / (2LL * h));
        auto *out = reinterpret_cast<uint32_t *>(base + static_cast<long>(y) * pitch);
        if (sy == lastSy) {
            std::memcpy(out + px, lastOut + px, static_cast<size_t>(end - px) * 4);
            continue;
        }
        const uint32_t *src = &picture[sy * RS_WIDTH];
        if (w == RS_WIDTH) {
            for (int x = px; x < end; ++x) out[x] = src[x] | 0xFF000000u;
        } else if (w == 2 * RS_WIDTH) {
            for (int x = px; x < end; ++x) out[x] = src[x >> 1] | 0xFF000000u;
        } else {
            for (int x = px; x < end; ++x) out[x] = src[xs[x]] | 0xFF000000u;
        }
        lastSy = sy;
        lastOut = out;
    }
}

// Bilinear, clamped at the picture's edges, 8-bit weights.
void Bilinear(const uint32_t *picture, uint8_t *base, int pitch, int w, int h, int px, int py, int pw, int ph) {
    for (int y = py; y < py + ph; ++y) {
        const double fyd = (y + 0.5) * RS_HEIGHT / h - 0.5;
        const int32_t ty = static_cast<int32_t>(std::floor(fyd * 256.0));
        int y0 = ty >> 8, y1 = y0 + 1;
        const uint32_t fy = ty & 0xFF;
        if (y0 < 0) y0 = 0;
        if (y1 > RS_HEIGHT - 1) y1 = RS_HEIGHT - 1;
        if (y0 > RS_HEIGHT - 1) y0 = RS_HEIGHT - 1;
        const uint32_t *r0 = &picture[y0 * RS_WIDTH], *r1 = &picture[y1 * RS_WIDTH];
        auto *out = reinterpret_cast<uint32_t *>(base + static_cast<long>(y) * pitch);
        for (int x = px; x < px + pw; ++x) {
            const double fxd = (x + 0.5) * RS_WIDTH / w - 0.5;
            const int32_t tx = static_cast<int32_t>(std::floor(fxd * 256.0));
            int x0 = tx >> 8, x1 = x0 + 1;
            const uint32_t fx = tx & 0xFF;
            if (x0 < 0) x0 = 0;
            if (x1 > RS_WIDTH - 1) x1 = RS_WIDTH - 1;
            if (x0 > RS_WIDTH - 1) x0 = RS_WIDTH - 1;
            const uint32_t c00 = r0[x0], c10 = r0[x1], c01 = r1[x0], c11 = r1[x1];
            uint32_t c = 0xFF000000u;
            for (int sh = 0; sh <= 16; sh += 8) {
                const uint32_t top = ((c00 >> sh) & 0xFF) * (256 - fx) + ((c10 >> sh) & 0xFF) * fx;
                const uint32_t bot = ((c01 >> sh) & 0xFF) * (256 - fx) + ((c11 >> sh) & 0xFF) * fx;
                c |= ((top * (256 - fy) + bot * fy + 32768) >> 16) << sh;
            }
            out[x] = c;
        }
    }
}

}  // namespace

void RS_Scale(uint32_t *dst, int pitch, int w, int h, RsFilter filter) {
    RS_ScalePart(dst, pitch, w, h, filter, 0, 0, w, h);
}

void RS_ScalePart(uint32_t *dst, int pitch, int w, int h, RsFilter filter, int px, int py, int pw, int ph) {
    if (!dst || w <= 0 || h <= 0 || w > MAX_SIDE || h > MAX_SIDE) return;
    if (px < 0) pw += px, px = 0;
    if (py < 0) ph += py, py = 0;
    if (pw > w - px) pw = w - px;
    if (ph > h - py) ph = h - py;
    if (pw <= 0 || ph <= 0) return;
    const uint32_t *picture = RS_Pixels();
    auto *base = reinterpret_cast<uint8_t *>(dst);
    // Below the picture's own size a footprint spans several pixels: the
    // sharp filter is the bilinear one there.
    if (filter == RS_SHARP && (w < RS_WIDTH || h < RS_HEIGHT)) filter = RS_BILINEAR;
    switch (filter) {
    case RS_NEAREST: Nearest(picture, base, pitch, w, h, px, py, pw, ph); break;
    case RS_SHARP: Sharp(picture, base, pitch, w, h, px, py, pw, ph); break;
    case RS_BILINEAR: Bilinear(picture, base, pitch, w, h, px, py, pw, ph); break;
    }
}
