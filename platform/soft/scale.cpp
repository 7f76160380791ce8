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
// Each picture row is scaled along the row once, and copied to every
// window row that shows it (or mixed with the next one, where two meet).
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
    std::vector<int16_t> lanes;   // each mixed pixel's weight four times, for SIMD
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
    a.lanes.clear();
    for (const int32_t i : a.mixed) a.lanes.insert(a.lanes.end(), 4, static_cast<int16_t>(a.weight[i]));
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
    const int32_t *mixed = ax.mixed.data();
    const size_t n = ax.mixed.size();
    size_t i = static_cast<size_t>(std::lower_bound(mixed, mixed + n, x0) - mixed);
#if defined(__SSE2__)
    // Four mixed pixels at a time, each with its own weight.
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(256), half = _mm_set1_epi16(128);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; i + 4 <= n && mixed[i + 3] < x1; i += 4) {
        const int32_t *m = mixed + i;
        const int32_t p0 = at[m[0]], p1 = at[m[1]], p2 = at[m[2]], p3 = at[m[3]];
        const __m128i a = _mm_set_epi32(static_cast<int>(src[p3]), static_cast<int>(src[p2]),
                                        static_cast<int>(src[p1]), static_cast<int>(src[p0]));
        const __m128i b = _mm_set_epi32(static_cast<int>(src[p3 + 1]), static_cast<int>(src[p2 + 1]),
                                        static_cast<int>(src[p1 + 1]), static_cast<int>(src[p0 + 1]));
        const __m128i fLo = _mm_loadu_si128(reinterpret_cast<const __m128i *>(ax.lanes.data() + 4 * i));
        const __m128i fHi = _mm_loadu_si128(reinterpret_cast<const __m128i *>(ax.lanes.data() + 4 * i + 8));
        const __m128i lo = _mm_srli_epi16(
            _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), _mm_sub_epi16(full, fLo)),
                                        _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), fLo)),
                          half),
            8);
        const __m128i hi = _mm_srli_epi16(
            _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), _mm_sub_epi16(full, fHi)),
                                        _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), fHi)),
                          half),
            8);
        __m128i c = _mm_or_si128(_mm_packus_epi16(lo, hi), opaque);
        out[m[0]] = static_cast<uint32_t>(_mm_cvtsi128_si32(c));
        c = _mm_srli_si128(c, 4);
        out[m[1]] = static_cast<uint32_t>(_mm_cvtsi128_si32(c));
        c = _mm_srli_si128(c, 4);
        out[m[2]] = static_cast<uint32_t>(_mm_cvtsi128_si32(c));
        c = _mm_srli_si128(c, 4);
        out[m[3]] = static_cast<uint32_t>(_mm_cvtsi128_si32(c));
    }
#endif
    for (; i < n && mixed[i] < x1; ++i) {
        const int x = mixed[i];
        out[x] = Mix(src[at[x]], src[at[x] + 1], ax.weight[x]);
    }
}

// Each picture row is scaled along the row once (the last two are kept);
// a window row inside one picture row is a copy of it, one where two meet
// mixes the two scaled rows.
void Sharp(const uint32_t *picture, uint8_t *base, int pitch, int w, int h, int px, int py, int pw, int ph) {
    static SharpAxis ax, ay;
    struct Line {
        int32_t row;
        uint32_t px[MAX_SIDE + 4];
    };
    static Line lines[2];
    MakeAxis(ax, w, RS_WIDTH);
    MakeAxis(ay, h, RS_HEIGHT);
    const int x1 = px + pw;
    lines[0].row = lines[1].row = -1;
    // Rows only grow down the rectangle: the line replaced is the older.
    const auto scaled = [&](int32_t row) -> const uint32_t * {
        for (Line &l : lines)
            if (l.row == row) return l.px;
        Line &l = lines[0].row < lines[1].row ? lines[0] : lines[1];
        SharpRow(l.px, picture + row * RS_WIDTH, ax, px, x1);
        l.row = row;
        return l.px;
    };
    for (int y = py; y < py + ph; ++y) {
        const int32_t sy = ay.at[y];
        const uint32_t fy = ay.weight[y];
        auto *out = reinterpret_cast<uint32_t *>(base + static_cast<long>(y) * pitch);
        const uint32_t *a = scaled(sy);
        if (!fy) {
            std::memcpy(out + px, a + px, static_cast<size_t>(pw) * 4);
        } else {
            const uint32_t *b = scaled(sy + 1);
            MixRows(out + px, a + px, b + px, fy, pw);
        }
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
