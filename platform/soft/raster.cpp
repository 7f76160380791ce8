// raster.cpp -- the software rasteriser (see raster.h for what it draws).
//
// Vertices are snapped to 1/256 of a pixel and every triangle is walked
// row by row: its edge functions, exact in 64-bit integers, give each row's
// span of pixel centres, with a tie rule so that a centre on an edge two
// triangles share is drawn by one of them only.  Texture coordinates are
// interpolated from the snapped corners and sampled with 8-bit fractions.
// Colour arithmetic is 8-bit with exact rounding, as a GPU's blender does.
//
// Two fast paths, taken only where they give the general path's pixels:
// an axis-aligned quad whose texture runs one texel a pixel (constant
// bilinear weights, straight texel runs; a plain copy where the weights are
// zero, the tint white and the texels opaque), and a quad without a picture
// (its tint alone).
//
// A clear is put off row by row: a row is filled with the clear's colour
// only when something is drawn on it that does not cover it all with
// pixels of its own (a frame that starts with a full-picture opaque panel
// never fills at all), or when the picture is read.
#include "soft/raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The AVX2 code is built for any x86 target and chosen at run time.
#if defined(__SSE2__) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__)) && \
    !defined(__EMSCRIPTEN__)
#define RS_AVX2 1
#define RS_TARGET_AVX2 __attribute__((target("avx2")))
#define RS_AVX2_INLINE inline __attribute__((target("avx2"), always_inline))
#include <immintrin.h>
#else
#define RS_AVX2 0
#endif

#if defined(__GNUC__)
#define RS_INLINE inline __attribute__((always_inline))
#else
#define RS_INLINE inline
#endif

namespace {

uint32_t picture[RS_WIDTH * RS_HEIGHT];
bool alphaTest, blending;
bool fastPaths = true;

// False: no SIMD where the scalar code gives the same (for tests).
#if defined(__SSE2__)
constexpr bool vectorsThere = true;
#else
constexpr bool vectorsThere = false;
#endif
bool vectors = vectorsThere;

// Eight pixels at a time with AVX2, where the compiler can build it and
// the machine has it (asked once); false keeps to four (for tests).
#if RS_AVX2
const bool avx2There = __builtin_cpu_supports("avx2");
#else
const bool avx2There = false;
#endif
bool wide = avx2There;

// The rows still owed the last clear, and its colour.
bool owed[RS_HEIGHT];
uint32_t clearColour = 0xFF000000u;

// Row py to draw on, with the clear it is owed filled in first.
inline uint32_t *Row(int64_t py) {
    uint32_t *d = &picture[py * RS_WIDTH];
    if (owed[py]) {
        owed[py] = false;
        std::fill(d, d + RS_WIDTH, clearColour);
    }
    return d;
}

// Row py for a caller that replaces every pixel of it: the owed clear is
// dropped unseen.
inline uint32_t *WholeRow(int64_t py) {
    owed[py] = false;
    return &picture[py * RS_WIDTH];
}

void PayClear() {
    for (int64_t py = 0; py < RS_HEIGHT; ++py) Row(py);
}

// Which of the edges through a pixel centre count as inside, for a
// triangle ordered clockwise on the screen (y down): the left edges and
// the top edges.
constexpr bool INCLUDE_LEFT = true;
constexpr bool INCLUDE_TOP = true;

// Corners farther off the picture than this are not drawn (it keeps every
// edge function inside 64 bits).
constexpr double MAX_COORD = 1 << 21;

// x * y / 255, rounded to nearest, for 8-bit x and y.
inline uint32_t Mul255(uint32_t x, uint32_t y) {
    const uint32_t t = x * y + 128;
    return (t + (t >> 8)) >> 8;
}

// Floor of n / d for d > 0.
inline int64_t FloorDiv(int64_t n, int64_t d) {
    int64_t q = n / d;
    if ((n % d) != 0 && n < 0) --q;
    return q;
}

// Mul255 on the two channels in bits 0-7 and 16-23 of a word at once.
inline uint32_t Mul255x2(uint32_t pair, uint32_t y) {
    const uint32_t t = pair * y + 0x00800080u;
    return ((t + ((t >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

// One shaded pixel (0xAARRGGBB, 8-bit channels) onto the picture.
template <bool TEST, bool BLEND>
RS_INLINE void Put(uint32_t *d, uint32_t c) {
    const uint32_t a = c >> 24;
    if (TEST && a <= 8) return;
    if (!BLEND || a == 255) {
        *d = c;
        return;
    }
    const uint32_t old = *d, ia = 255 - a;
    const uint32_t rb = Mul255x2(c & 0x00FF00FFu, a) + Mul255x2(old & 0x00FF00FFu, ia);
    const uint32_t ag = (a << 16 | Mul255((c >> 8) & 0xFF, a)) + Mul255x2((old >> 8) & 0x00FF00FFu, ia);
    *d = ag << 8 | rb;
}

#if defined(__SSE2__)
// Mul255 in each 16-bit lane.
RS_INLINE __m128i Mul255x8(__m128i x, __m128i y) {
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, y), _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// Put for four pixels in 16-bit lanes (lo: pixels 0, 1; hi: 2, 3).
template <bool TEST, bool BLEND>
RS_INLINE void Put4(uint32_t *d, __m128i lo, __m128i hi) {
    const __m128i c = _mm_packus_epi16(lo, hi);
    // Four opaque pixels replace the picture's, blended or not.
    if (!BLEND || (_mm_movemask_epi8(_mm_cmpeq_epi8(c, _mm_set1_epi32(-1))) & 0x8888) == 0x8888) {
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d), c);
        return;
    }
    const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i *>(d));
    const __m128i zero = _mm_setzero_si128();
    // Each channel x a, and alpha x 255 (which is alpha): the source half;
    // each channel of the picture x (255 - a): the other.
    const __m128i alphaLane = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    const __m128i keep = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    const __m128i n255 = _mm_set1_epi16(255);
    const auto blend = [&](__m128i src, __m128i dst) {
        const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(src, 0xFF), 0xFF);
        const __m128i srcMul = _mm_or_si128(_mm_and_si128(a, keep), alphaLane);
        return _mm_add_epi16(Mul255x8(src, srcMul), Mul255x8(dst, _mm_sub_epi16(n255, a)));
    };
    __m128i out = _mm_packus_epi16(blend(lo, _mm_unpacklo_epi8(old, zero)),
                                   blend(hi, _mm_unpackhi_epi8(old, zero)));
    if (TEST) {   // alpha 8 or less keeps the picture's pixel
        const __m128i pass = _mm_cmpgt_epi32(_mm_srli_epi32(c, 24), _mm_set1_epi32(8));
        out = _mm_or_si128(_mm_and_si128(pass, out), _mm_andnot_si128(pass, old));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i *>(d), out);
}

#endif

#if RS_AVX2
// FillRun's blend, eight pixels at a time: d = src + Mul255(d, ia) per
// channel; gives how many pixels it did (n rounded down to eight).
RS_TARGET_AVX2 int64_t FillBlend8(uint32_t *d, int64_t n, uint32_t src, uint32_t ia) {
    const __m256i add = _mm256_set1_epi32(static_cast<int>(src));
    const __m256i mul = _mm256_set1_epi16(static_cast<short>(ia));
    const __m256i half = _mm256_set1_epi16(128), zero = _mm256_setzero_si256();
    int64_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(d + i));
        __m256i lo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(old, zero), mul), half);
        __m256i hi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(old, zero), mul), half);
        lo = _mm256_srli_epi16(_mm256_add_epi16(lo, _mm256_srli_epi16(lo, 8)), 8);
        hi = _mm256_srli_epi16(_mm256_add_epi16(hi, _mm256_srli_epi16(hi, 8)), 8);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(d + i), _mm256_add_epi8(_mm256_packus_epi16(lo, hi), add));
    }
    return i;
}
#endif

// A run of n pixels all given one colour: the blend's source half is the
// same for each, so only the destination's is worked out per pixel (four
// pixels at a time where SSE2 is there).  The same result as Put.
template <bool TEST, bool BLEND>
void FillRun(uint32_t *d, int64_t n, uint32_t c) {
    const uint32_t a = c >> 24;
    if (TEST && a <= 8) return;
    if (!BLEND || a == 255) {
        for (int64_t i = 0; i < n; ++i) d[i] = c;
        return;
    }
    const uint32_t ia = 255 - a;
    const uint32_t srcRb = Mul255x2(c & 0x00FF00FFu, a);
    const uint32_t srcAg = a << 16 | Mul255((c >> 8) & 0xFF, a);
    int64_t i = 0;
#if RS_AVX2
    if (wide && vectors) i = FillBlend8(d, n, srcAg << 8 | srcRb, ia);
#endif
#if defined(__SSE2__)
    const __m128i src = _mm_set1_epi32(static_cast<int>(srcAg << 8 | srcRb));
    const __m128i mul = _mm_set1_epi16(static_cast<short>(ia));
    const __m128i half = _mm_set1_epi16(128), zero = _mm_setzero_si128();
    for (; i + 4 <= n; i += 4) {
        const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i *>(d + i));
        __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(old, zero), mul), half);
        __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(old, zero), mul), half);
        lo = _mm_srli_epi16(_mm_add_epi16(lo, _mm_srli_epi16(lo, 8)), 8);
        hi = _mm_srli_epi16(_mm_add_epi16(hi, _mm_srli_epi16(hi, 8)), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + i), _mm_add_epi8(_mm_packus_epi16(lo, hi), src));
    }
#endif
    for (; i < n; ++i) {
        const uint32_t old = d[i];
        const uint32_t rb = srcRb + Mul255x2(old & 0x00FF00FFu, ia);
        const uint32_t ag = srcAg + Mul255x2((old >> 8) & 0x00FF00FFu, ia);
        d[i] = ag << 8 | rb;
    }
}

// n texels onto the picture one for one, untinted, as Put would put them:
// a straight store where they are opaque (four at a time where SSE2 is
// there).  OWED: the row was owed a clear, so what lies under a texel that
// is not opaque is the clear's colour, not what the picture holds.
template <bool TEST, bool BLEND, bool OWED>
void CopyRun(uint32_t *d, const uint32_t *s, int64_t n) {
    if (!(TEST || BLEND)) {
        std::memcpy(d, s, static_cast<size_t>(n) * 4);
        return;
    }
    int64_t i = 0;
#if defined(__SSE2__)
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; i + 4 <= n; i += 4) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(c, opaque), opaque)) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i *>(d + i), c);
            continue;
        }
        if (vectors) {
            if (OWED) _mm_storeu_si128(reinterpret_cast<__m128i *>(d + i), _mm_set1_epi32(static_cast<int>(clearColour)));
            const __m128i zero = _mm_setzero_si128();
            Put4<TEST, BLEND>(d + i, _mm_unpacklo_epi8(c, zero), _mm_unpackhi_epi8(c, zero));
            continue;
        }
        for (int64_t k = i; k < i + 4; ++k) {
            if (OWED) d[k] = clearColour;
            Put<TEST, BLEND>(d + k, s[k]);
        }
    }
#endif
    for (; i < n; ++i) {
        if (OWED) d[i] = clearColour;
        Put<TEST, BLEND>(d + i, s[i]);
    }
}

// CopyRun for texels x .. x + n - 1 of a row whose opaque blocks are
// known (bits: RS_FindOpaque's for the row): the wholly opaque blocks are
// copied as they are, without looking at them, the rest through CopyRun.
template <bool TEST, bool BLEND, bool OWED>
void CopyKnownRun(uint32_t *d, const uint32_t *s, int64_t x, int64_t n, const uint64_t *bits) {
    static_assert(RS_OPAQUE_BLOCK == 16, "blocks of 16 texels");
    // x >= 0: texel x .. x + n - 1 all lie in the row.  The texels up to
    // the first block's start, and those after the last whole block, are
    // looked at; in between, each run of opaque blocks is one copy, found
    // a word of bits at a time.
    const int64_t head = std::min(n, (16 - (x & 15)) & 15);
    if (head > 0) CopyRun<TEST, BLEND, OWED>(d, s, head);
    int64_t b = (x + head) >> 4;
    const int64_t blocks = (n - head) >> 4, bEnd = b + blocks;
    int64_t i = head;
    while (b < bEnd) {
        // The opaque blocks from b on, then the one that is not.
        int64_t run = 0;
        for (;;) {
            const int64_t at = b + run, left = 64 - (at & 63);   // bits left in the word
            const uint64_t rest = ~(bits[at >> 6] >> (at & 63));
            const int64_t ones = rest ? __builtin_ctzll(rest) : 64;
            run += std::min(ones, left);
            if (b + run >= bEnd) {
                run = bEnd - b;
                break;
            }
            if (ones < left) break;
        }
        if (run > 0) {
            std::memcpy(d + i, s + i, static_cast<size_t>(run) * 64);
            i += run * 16;
            b += run;
            if (b >= bEnd) break;
        }
        CopyRun<TEST, BLEND, OWED>(d + i, s + i, 16);
        i += 16;
        ++b;
    }
    if (i < n) CopyRun<TEST, BLEND, OWED>(d + i, s + i, n - i);
}

// The tint, channel by channel.
struct Tint {
    uint32_t a, r, g, b;
    bool white;
    explicit Tint(uint32_t argb)
        : a(argb >> 24), r((argb >> 16) & 0xFF), g((argb >> 8) & 0xFF), b(argb & 0xFF),
          white(argb == 0xFFFFFFFFu) {}
};

// A filtered channel in 8.8 fixed point (0..65280) times an 8-bit tint,
// back to 8 bits, rounded.
inline uint32_t TintChannel(uint32_t f, uint32_t t) { return (f * t + 32640) / 65280; }

// A texel times the tint: what TintChannel gives for a texel sampled at
// its centre (f = 256 c).
RS_INLINE uint32_t TintTexel(uint32_t c, const Tint &t) {
    if (t.white) return c;
    if (t.r == 255 && t.g == 255 && t.b == 255) return (c & 0xFFFFFFu) | Mul255(c >> 24, t.a) << 24;
    return Mul255(c >> 24, t.a) << 24 | Mul255((c >> 16) & 0xFF, t.r) << 16 |
           Mul255((c >> 8) & 0xFF, t.g) << 8 | Mul255(c & 0xFF, t.b);
}

// n texels one for one, tinted, onto the picture (four at a time where
// SSE2 is there: Mul255 by 255 leaves a channel as it is, so one product a
// channel gives TintTexel's result).
template <bool TEST, bool BLEND>
void TintRun(uint32_t *d, const uint32_t *s, int64_t n, const Tint &tint) {
    int64_t i = 0;
#if defined(__SSE2__)
    if (vectors) {
        const __m128i t = _mm_set_epi16(
            static_cast<short>(tint.a), static_cast<short>(tint.r), static_cast<short>(tint.g),
            static_cast<short>(tint.b), static_cast<short>(tint.a), static_cast<short>(tint.r),
            static_cast<short>(tint.g), static_cast<short>(tint.b));
        const __m128i zero = _mm_setzero_si128();
        for (; i + 4 <= n; i += 4) {
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
            Put4<TEST, BLEND>(d + i, Mul255x8(_mm_unpacklo_epi8(c, zero), t), Mul255x8(_mm_unpackhi_epi8(c, zero), t));
        }
    }
#endif
    for (; i < n; ++i) Put<TEST, BLEND>(d + i, TintTexel(s[i], tint));
}

// Channels b, r (or g, a) of a texel 32 bits apart, for weighted sums.
inline uint64_t Spread(uint32_t c) {
    return static_cast<uint64_t>(c & 0xFF) | static_cast<uint64_t>(c & 0xFF0000) << 16;
}

// Samples the texture at texel-space position (si, ti) / 256 (already
// shifted by half a texel, so an integer lands on a texel centre) and
// shades one pixel with it.
// The two texture rows around ti / 256 and the weight of the lower one.
struct Rows {
    const uint32_t *row0, *row1;
    uint32_t fy;
};

inline Rows RowsAt(const RsTexture &t, int32_t ti) {
    int y0 = ti >> 8, y1 = y0 + 1;
    const int hmax = t.height - 1;
    y0 = y0 < 0 ? 0 : (y0 > hmax ? hmax : y0);
    y1 = y1 < 0 ? 0 : (y1 > hmax ? hmax : y1);
    return {t.texels + static_cast<long>(y0) * t.width, t.texels + static_cast<long>(y1) * t.width,
            static_cast<uint32_t>(ti & 0xFF)};
}

template <bool TEST, bool BLEND>
RS_INLINE void SampleAtPut(uint32_t *d, const Rows &r, int x0, int x1, uint32_t fx, const Tint &tint) {
    const uint32_t fy = r.fy;
    const uint32_t *row0 = r.row0, *row1 = r.row1;
    const uint32_t c00 = row0[x0], c10 = row0[x1], c01 = row1[x0], c11 = row1[x1];
    // The four weights sum to 65536; each channel's sum fits its 32 bits.
    const uint64_t w00 = (256 - fx) * (256 - fy), w10 = fx * (256 - fy);
    const uint64_t w01 = (256 - fx) * fy, w11 = fx * fy;
    constexpr uint64_t HALF = 128 | 128ull << 32, LANES = 0x00FFFFFFull | 0x00FFFFFFull << 32;
    const uint64_t rb = ((Spread(c00) * w00 + Spread(c10) * w10 + Spread(c01) * w01 +
                          Spread(c11) * w11 + HALF) >> 8) & LANES;
    const uint64_t ag = ((Spread(c00 >> 8) * w00 + Spread(c10 >> 8) * w10 + Spread(c01 >> 8) * w01 +
                          Spread(c11 >> 8) * w11 + HALF) >> 8) & LANES;
    // 8.8 fixed point, 0..65280.
    const uint32_t fb = static_cast<uint32_t>(rb), fr = static_cast<uint32_t>(rb >> 32);
    const uint32_t fg = static_cast<uint32_t>(ag), fa = static_cast<uint32_t>(ag >> 32);
    uint32_t c;
    if (tint.white) {   // (f 255 + 32640) / 65280 is (f + 128) / 256
        c = ((fa + 128) >> 8) << 24 | ((fr + 128) >> 8) << 16 | ((fg + 128) >> 8) << 8 | ((fb + 128) >> 8);
    } else {
        c = TintChannel(fa, tint.a) << 24 | TintChannel(fr, tint.r) << 16 |
            TintChannel(fg, tint.g) << 8 | TintChannel(fb, tint.b);
    }
    Put<TEST, BLEND>(d, c);
}

// The two texture columns around si / 256, clamped, and the weight of the
// right one.
struct Cols {
    int x0, x1;
    uint32_t fx;
};

inline Cols ColsAt(int width, int32_t si) {
    int x0 = si >> 8, x1 = x0 + 1;
    const int wmax = width - 1;
    x0 = x0 < 0 ? 0 : (x0 > wmax ? wmax : x0);
    x1 = x1 < 0 ? 0 : (x1 > wmax ? wmax : x1);
    return {x0, x1, static_cast<uint32_t>(si & 0xFF)};
}

template <bool TEST, bool BLEND>
inline void SamplePut(uint32_t *d, const RsTexture &t, int32_t si, int32_t ti, const Tint &tint) {
    const Cols c = ColsAt(t.width, si);
    SampleAtPut<TEST, BLEND>(d, RowsAt(t, ti), c.x0, c.x1, c.fx, tint);
}

#if defined(__SSE2__)
// Four pixels at once, with SSE2, giving SampleAtPut's and Put's results
// exactly: each filtered channel is worked out the same way, first along
// x in 16 bits ((256 - fx) c0 + fx c1 is at most 65,280), then along y in
// 32 bits, and the tint's division by 65,280 is done as a division by 256
// and an exact one by 255.

// Word k of each 16-bit weight, four lanes a pixel: pixels 0, 1 of w32
// (lo) or 2, 3 (hi).
RS_INLINE void Widen(__m128i w32, __m128i &lo, __m128i &hi) {
    const __m128i w16 = _mm_packs_epi32(w32, w32);        // w0 w1 w2 w3 w0 w1 w2 w3
    const __m128i twice = _mm_unpacklo_epi16(w16, w16);   // w0 w0 w1 w1 w2 w2 w3 w3
    lo = _mm_unpacklo_epi32(twice, twice);
    hi = _mm_unpackhi_epi32(twice, twice);
}

// a * wa + b * wb + 128, in 32-bit lanes, for 16-bit a, b, wa, wb whose
// sums fit 32 bits: lanes 0-3 (lo) and 4-7 (hi).
RS_INLINE void MulAdd32(__m128i a, __m128i wa, __m128i b, __m128i wb, __m128i &lo, __m128i &hi) {
    const __m128i al = _mm_mullo_epi16(a, wa), ah = _mm_mulhi_epu16(a, wa);
    const __m128i bl = _mm_mullo_epi16(b, wb), bh = _mm_mulhi_epu16(b, wb);
    const __m128i half = _mm_set1_epi32(128);
    lo = _mm_add_epi32(_mm_add_epi32(_mm_unpacklo_epi16(al, ah), _mm_unpacklo_epi16(bl, bh)), half);
    hi = _mm_add_epi32(_mm_add_epi32(_mm_unpackhi_epi16(al, ah), _mm_unpackhi_epi16(bl, bh)), half);
}

// Two pixels' filtered channels (8.8 fixed point, 32-bit lanes, at most
// 65,280) times the tint, back to 8 bits in 16-bit lanes.
RS_INLINE __m128i TintPair(__m128i f0, __m128i f1, __m128i tint16, bool white) {
    if (white) {   // (f 255 + 32640) / 65280 is (f + 128) / 256
        const __m128i h = _mm_set1_epi32(128);
        return _mm_packs_epi32(_mm_srli_epi32(_mm_add_epi32(f0, h), 8),
                               _mm_srli_epi32(_mm_add_epi32(f1, h), 8));
    }
    // f in 16 bits (through a signed pack, offset by 32768).
    const __m128i bias = _mm_set1_epi32(32768);
    const __m128i f16 = _mm_xor_si128(_mm_packs_epi32(_mm_sub_epi32(f0, bias), _mm_sub_epi32(f1, bias)),
                                      _mm_set1_epi16(static_cast<short>(0x8000)));
    const __m128i pl = _mm_mullo_epi16(f16, tint16), ph = _mm_mulhi_epu16(f16, tint16);
    const __m128i r = _mm_set1_epi32(32640), one = _mm_set1_epi32(1);
    __m128i x0 = _mm_srli_epi32(_mm_add_epi32(_mm_unpacklo_epi16(pl, ph), r), 8);
    __m128i x1 = _mm_srli_epi32(_mm_add_epi32(_mm_unpackhi_epi16(pl, ph), r), 8);
    // y / 255 is (y + 1 + y / 256) / 256 for y below 65,535.
    x0 = _mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(x0, one), _mm_srli_epi32(x0, 8)), 8);
    x1 = _mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(x1, one), _mm_srli_epi32(x1, 8)), 8);
    return _mm_packs_epi32(x0, x1);
}

// The tint as four 16-bit lanes a pixel, for two pixels.
RS_INLINE __m128i Tint16(const Tint &tint) {
    return _mm_set_epi16(static_cast<short>(tint.a), static_cast<short>(tint.r), static_cast<short>(tint.g),
                         static_cast<short>(tint.b), static_cast<short>(tint.a), static_cast<short>(tint.r),
                         static_cast<short>(tint.g), static_cast<short>(tint.b));
}

// Along y, in 32 bits (8.8 fixed point per channel), tinted and put: the
// upper and lower rows' sums along x of pixels 0, 1 (lo) and 2, 3 (hi),
// the lower row's weight fy (0..255) in 32-bit lanes.
template <bool TEST, bool BLEND>
RS_INLINE void AlongYPut4(uint32_t *d, __m128i topLo, __m128i topHi, __m128i botLo, __m128i botHi, __m128i fy,
                          __m128i tint16, bool white) {
    __m128i fyLo, fyHi, gyLo, gyHi;
    Widen(fy, fyLo, fyHi);
    Widen(_mm_sub_epi32(_mm_set1_epi32(256), fy), gyLo, gyHi);
    __m128i f0, f1, f2, f3;
    MulAdd32(topLo, gyLo, botLo, fyLo, f0, f1);
    MulAdd32(topHi, gyHi, botHi, fyHi, f2, f3);
    f0 = _mm_srli_epi32(f0, 8);
    f1 = _mm_srli_epi32(f1, 8);
    f2 = _mm_srli_epi32(f2, 8);
    f3 = _mm_srli_epi32(f3, 8);
    Put4<TEST, BLEND>(d, TintPair(f0, f1, tint16, white), TintPair(f2, f3, tint16, white));
}

// Four bilinear samples, shaded and put: texels c00, c10 (upper row), c01,
// c11 (lower) of each pixel, weights fx, fy (0..255) in 32-bit lanes.
template <bool TEST, bool BLEND>
RS_INLINE void SamplePut4(uint32_t *d, __m128i c00, __m128i c10, __m128i c01, __m128i c11, __m128i fx,
                          __m128i fy, const Tint &tint) {
    const __m128i zero = _mm_setzero_si128(), n256 = _mm_set1_epi32(256);
    __m128i fxLo, fxHi, gxLo, gxHi;
    Widen(fx, fxLo, fxHi);
    Widen(_mm_sub_epi32(n256, fx), gxLo, gxHi);
    const __m128i tint16 = Tint16(tint);
    // Along x, in 16 bits.
    const auto alongX = [&](__m128i a, __m128i b, __m128i ga, __m128i fb) {
        return _mm_add_epi16(_mm_mullo_epi16(a, ga), _mm_mullo_epi16(b, fb));
    };
    const __m128i topLo = alongX(_mm_unpacklo_epi8(c00, zero), _mm_unpacklo_epi8(c10, zero), gxLo, fxLo);
    const __m128i topHi = alongX(_mm_unpackhi_epi8(c00, zero), _mm_unpackhi_epi8(c10, zero), gxHi, fxHi);
    const __m128i botLo = alongX(_mm_unpacklo_epi8(c01, zero), _mm_unpacklo_epi8(c11, zero), gxLo, fxLo);
    const __m128i botHi = alongX(_mm_unpackhi_epi8(c01, zero), _mm_unpackhi_epi8(c11, zero), gxHi, fxHi);
    AlongYPut4<TEST, BLEND>(d, topLo, topHi, botLo, botHi, fy, tint16, tint.white);
}

// Texel pairs: the texels at x' and x' + 1 of a texture row, where the two
// columns a sample falls between are clamped to one (x0 = x1) are read as
// a pair whose other texel has no weight (fx' 0 on the left edge, 256 on
// the right), which gives the same weighted sum.  Needs a texture two
// texels wide at least.
struct PairCol {
    int x;          // the pair's left texel, 0 .. width - 2
    uint32_t fx;    // the right one's weight, 0 .. 256
};

inline PairCol PairAt(int width, int32_t si) {
    const int x0 = si >> 8;
    if (x0 < 0) return {0, 0};
    if (x0 > width - 2) return {width - 2, 256};
    return {x0, static_cast<uint32_t>(si & 0xFF)};
}

// A pixel's weights for its texel pair, (256 - fx') four times then fx'
// four times, for pixels 0 .. 3 of fx (32-bit lanes).
RS_INLINE void PairWeights(__m128i fx, __m128i w[4]) {
    const __m128i g16 = _mm_packs_epi32(_mm_sub_epi32(_mm_set1_epi32(256), fx), fx);   // g0..g3 f0..f3
    const __m128i gf = _mm_unpacklo_epi16(g16, _mm_unpackhi_epi64(g16, g16));         // g0 f0 g1 f1 ..
    const __m128i a = _mm_unpacklo_epi16(gf, gf), b = _mm_unpackhi_epi16(gf, gf);
    w[0] = _mm_unpacklo_epi32(a, a);
    w[1] = _mm_unpackhi_epi32(a, a);
    w[2] = _mm_unpacklo_epi32(b, b);
    w[3] = _mm_unpackhi_epi32(b, b);
}

// Along x for two pixels from their texel pairs p0, p1 (64-bit loads) and
// weights w0, w1: each channel's left x (256 - fx') + right x fx', in the
// 16-bit lanes of pixel 0 then pixel 1, as the gathered path has them.
RS_INLINE __m128i AlongXPairs(__m128i p0, __m128i p1, __m128i w0, __m128i w1) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i m0 = _mm_mullo_epi16(_mm_unpacklo_epi8(p0, zero), w0);
    const __m128i m1 = _mm_mullo_epi16(_mm_unpacklo_epi8(p1, zero), w1);
    return _mm_add_epi16(_mm_unpacklo_epi64(m0, m1), _mm_unpackhi_epi64(m0, m1));
}

RS_INLINE __m128i LoadPair(const uint32_t *p) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p));
}

inline __m128i Gather4(const uint32_t *r0, const uint32_t *r1, const uint32_t *r2, const uint32_t *r3,
                       int i0, int i1, int i2, int i3) {
    return _mm_set_epi32(static_cast<int>(r3[i3]), static_cast<int>(r2[i2]), static_cast<int>(r1[i1]),
                         static_cast<int>(r0[i0]));
}
#endif

// A row of samples between two texture rows, columns given.
template <bool TEST, bool BLEND>
void SampleRow(uint32_t *d, const Rows &rows, const Cols *cols, int64_t n, const Tint &tint) {
    int64_t i = 0;
#if defined(__SSE2__)
    if (vectors) {
        const __m128i fy = _mm_set1_epi32(static_cast<int>(rows.fy));
        const uint32_t *r0 = rows.row0, *r1 = rows.row1;
        for (; i + 4 <= n; i += 4) {
            const Cols *c = cols + i;
            SamplePut4<TEST, BLEND>(d + i, Gather4(r0, r0, r0, r0, c[0].x0, c[1].x0, c[2].x0, c[3].x0),
                                    Gather4(r0, r0, r0, r0, c[0].x1, c[1].x1, c[2].x1, c[3].x1),
                                    Gather4(r1, r1, r1, r1, c[0].x0, c[1].x0, c[2].x0, c[3].x0),
                                    Gather4(r1, r1, r1, r1, c[0].x1, c[1].x1, c[2].x1, c[3].x1),
                                    _mm_set_epi32(static_cast<int>(c[3].fx), static_cast<int>(c[2].fx),
                                                  static_cast<int>(c[1].fx), static_cast<int>(c[0].fx)),
                                    fy, tint);
        }
    }
#endif
    for (; i < n; ++i) SampleAtPut<TEST, BLEND>(d + i, rows, cols[i].x0, cols[i].x1, cols[i].fx, tint);
}

#if defined(__SSE2__)
// SampleRow from texel pairs: pcols[i] the pairs, w[i] their weights
// (PairWeights), four pixels at a time; the last n % 4 are not drawn.
template <bool TEST, bool BLEND>
void SampleRowPairs(uint32_t *d, const Rows &rows, const PairCol *pcols, const __m128i *w, int64_t n,
                    const Tint &tint) {
    const __m128i fy = _mm_set1_epi32(static_cast<int>(rows.fy));
    const __m128i tint16 = Tint16(tint);
    const uint32_t *r0 = rows.row0, *r1 = rows.row1;
    for (int64_t i = 0; i + 4 <= n; i += 4) {
        const PairCol *c = pcols + i;
        const __m128i *wi = w + i;
        const __m128i topLo = AlongXPairs(LoadPair(r0 + c[0].x), LoadPair(r0 + c[1].x), wi[0], wi[1]);
        const __m128i topHi = AlongXPairs(LoadPair(r0 + c[2].x), LoadPair(r0 + c[3].x), wi[2], wi[3]);
        const __m128i botLo = AlongXPairs(LoadPair(r1 + c[0].x), LoadPair(r1 + c[1].x), wi[0], wi[1]);
        const __m128i botHi = AlongXPairs(LoadPair(r1 + c[2].x), LoadPair(r1 + c[3].x), wi[2], wi[3]);
        AlongYPut4<TEST, BLEND>(d + i, topLo, topHi, botLo, botHi, fy, tint16, tint.white);
    }
}
#endif

#if defined(__SSE2__)
// SampleSpan from texel pairs, four pixels at a time; si and ti have room
// for n rounded up to four (a last group short of four fills it with its
// last position, and only its first pixels are put).
template <bool TEST, bool BLEND>
void SampleSpanPairs(uint32_t *d, const RsTexture &t, int32_t *si, int32_t *ti, int64_t n, const Tint &tint) {
    const __m128i tint16 = Tint16(tint);
    for (int64_t i = 0; i < n; i += 4) {
        const int64_t left = n - i;
        uint32_t spare[4];
        uint32_t *out = d + i;
        if (left < 4) {
            for (int64_t k = 0; k < 4; ++k) {
                if (k < left) spare[k] = out[k];
                else si[i + k] = si[i + left - 1], ti[i + k] = ti[i + left - 1];
            }
            out = spare;
        }
        const uint32_t *up[4], *down[4];
        uint32_t fx[4], fy[4];
        for (int k = 0; k < 4; ++k) {
            const PairCol c = PairAt(t.width, si[i + k]);
            const Rows r = RowsAt(t, ti[i + k]);
            up[k] = r.row0 + c.x;
            down[k] = r.row1 + c.x;
            fx[k] = c.fx;
            fy[k] = r.fy;
        }
        __m128i w[4];
        PairWeights(_mm_set_epi32(static_cast<int>(fx[3]), static_cast<int>(fx[2]), static_cast<int>(fx[1]),
                                  static_cast<int>(fx[0])), w);
        const __m128i topLo = AlongXPairs(LoadPair(up[0]), LoadPair(up[1]), w[0], w[1]);
        const __m128i topHi = AlongXPairs(LoadPair(up[2]), LoadPair(up[3]), w[2], w[3]);
        const __m128i botLo = AlongXPairs(LoadPair(down[0]), LoadPair(down[1]), w[0], w[1]);
        const __m128i botHi = AlongXPairs(LoadPair(down[2]), LoadPair(down[3]), w[2], w[3]);
        AlongYPut4<TEST, BLEND>(out, topLo, topHi, botLo, botHi,
                                _mm_set_epi32(static_cast<int>(fy[3]), static_cast<int>(fy[2]),
                                              static_cast<int>(fy[1]), static_cast<int>(fy[0])),
                                tint16, tint.white);
        if (left < 4)
            for (int64_t k = 0; k < left; ++k) d[i + k] = spare[k];
    }
}
#endif

#if RS_AVX2
// The 4-pixel code above, eight pixels at a time: every 256-bit operation
// used works on the two 128-bit halves apart, so each half holds what the
// 128-bit code holds for pixels 0-3 and 4-7, and the arithmetic is the
// same lane for lane.
RS_AVX2_INLINE __m256i Both(__m128i low, __m128i high) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

RS_AVX2_INLINE __m256i Mul255x16(__m256i x, __m256i y) {
    const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(x, y), _mm256_set1_epi16(128));
    return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
}

// Put4's blend of two pixels in 16-bit lanes over two of the picture's.
RS_AVX2_INLINE __m256i Blend16(__m256i src, __m256i dst) {
    const __m256i alphaLane = _mm256_set_epi16(255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0);
    const __m256i keep = _mm256_set_epi16(0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1);
    const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(src, 0xFF), 0xFF);
    const __m256i srcMul = _mm256_or_si256(_mm256_and_si256(a, keep), alphaLane);
    return _mm256_add_epi16(Mul255x16(src, srcMul), Mul255x16(dst, _mm256_sub_epi16(_mm256_set1_epi16(255), a)));
}

template <bool TEST, bool BLEND>
RS_AVX2_INLINE void Put8(uint32_t *d, __m256i lo, __m256i hi) {
    const __m256i c = _mm256_packus_epi16(lo, hi);
    if (!BLEND || (static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(c, _mm256_set1_epi32(-1)))) &
                   0x88888888u) == 0x88888888u) {
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(d), c);
        return;
    }
    const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(d));
    const __m256i zero = _mm256_setzero_si256();
    __m256i out = _mm256_packus_epi16(Blend16(lo, _mm256_unpacklo_epi8(old, zero)),
                                      Blend16(hi, _mm256_unpackhi_epi8(old, zero)));
    if (TEST) {
        const __m256i pass = _mm256_cmpgt_epi32(_mm256_srli_epi32(c, 24), _mm256_set1_epi32(8));
        out = _mm256_or_si256(_mm256_and_si256(pass, out), _mm256_andnot_si256(pass, old));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(d), out);
}

RS_AVX2_INLINE void Widen8(__m256i w32, __m256i &lo, __m256i &hi) {
    const __m256i w16 = _mm256_packs_epi32(w32, w32);
    const __m256i twice = _mm256_unpacklo_epi16(w16, w16);
    lo = _mm256_unpacklo_epi32(twice, twice);
    hi = _mm256_unpackhi_epi32(twice, twice);
}

RS_AVX2_INLINE void MulAdd32x8(__m256i a, __m256i wa, __m256i b, __m256i wb, __m256i &lo, __m256i &hi) {
    const __m256i al = _mm256_mullo_epi16(a, wa), ah = _mm256_mulhi_epu16(a, wa);
    const __m256i bl = _mm256_mullo_epi16(b, wb), bh = _mm256_mulhi_epu16(b, wb);
    const __m256i half = _mm256_set1_epi32(128);
    lo = _mm256_add_epi32(_mm256_add_epi32(_mm256_unpacklo_epi16(al, ah), _mm256_unpacklo_epi16(bl, bh)), half);
    hi = _mm256_add_epi32(_mm256_add_epi32(_mm256_unpackhi_epi16(al, ah), _mm256_unpackhi_epi16(bl, bh)), half);
}

RS_AVX2_INLINE __m256i TintPair8(__m256i f0, __m256i f1, __m256i tint16, bool white) {
    if (white) {
        const __m256i h = _mm256_set1_epi32(128);
        return _mm256_packs_epi32(_mm256_srli_epi32(_mm256_add_epi32(f0, h), 8),
                                  _mm256_srli_epi32(_mm256_add_epi32(f1, h), 8));
    }
    const __m256i bias = _mm256_set1_epi32(32768);
    const __m256i f16 = _mm256_xor_si256(
        _mm256_packs_epi32(_mm256_sub_epi32(f0, bias), _mm256_sub_epi32(f1, bias)),
        _mm256_set1_epi16(static_cast<short>(0x8000)));
    const __m256i pl = _mm256_mullo_epi16(f16, tint16), ph = _mm256_mulhi_epu16(f16, tint16);
    const __m256i r = _mm256_set1_epi32(32640), one = _mm256_set1_epi32(1);
    __m256i x0 = _mm256_srli_epi32(_mm256_add_epi32(_mm256_unpacklo_epi16(pl, ph), r), 8);
    __m256i x1 = _mm256_srli_epi32(_mm256_add_epi32(_mm256_unpackhi_epi16(pl, ph), r), 8);
    x0 = _mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(x0, one), _mm256_srli_epi32(x0, 8)), 8);
    x1 = _mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(x1, one), _mm256_srli_epi32(x1, 8)), 8);
    return _mm256_packs_epi32(x0, x1);
}

// AlongYPut4 for pixels 0, 1, 4, 5 (lo) and 2, 3, 6, 7 (hi); fy in pixel order.
template <bool TEST, bool BLEND>
RS_AVX2_INLINE void AlongYPut8(uint32_t *d, __m256i topLo, __m256i topHi, __m256i botLo, __m256i botHi,
                                      __m256i fy, __m256i tint16, bool white) {
    __m256i fyLo, fyHi, gyLo, gyHi;
    Widen8(fy, fyLo, fyHi);
    Widen8(_mm256_sub_epi32(_mm256_set1_epi32(256), fy), gyLo, gyHi);
    __m256i f0, f1, f2, f3;
    MulAdd32x8(topLo, gyLo, botLo, fyLo, f0, f1);
    MulAdd32x8(topHi, gyHi, botHi, fyHi, f2, f3);
    f0 = _mm256_srli_epi32(f0, 8);
    f1 = _mm256_srli_epi32(f1, 8);
    f2 = _mm256_srli_epi32(f2, 8);
    f3 = _mm256_srli_epi32(f3, 8);
    Put8<TEST, BLEND>(d, TintPair8(f0, f1, tint16, white), TintPair8(f2, f3, tint16, white));
}

// AlongXPairs for pixels a, b (low half) and c, e (high half).
RS_AVX2_INLINE __m256i AlongXPairs8(const uint32_t *a, const uint32_t *b, const uint32_t *c,
                                           const uint32_t *e, __m256i wac, __m256i wbe) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i p = Both(_mm_unpacklo_epi64(LoadPair(a), LoadPair(b)), _mm_unpacklo_epi64(LoadPair(c), LoadPair(e)));
    const __m256i m0 = _mm256_mullo_epi16(_mm256_unpacklo_epi8(p, zero), wac);
    const __m256i m1 = _mm256_mullo_epi16(_mm256_unpackhi_epi8(p, zero), wbe);
    return _mm256_add_epi16(_mm256_unpacklo_epi64(m0, m1), _mm256_unpackhi_epi64(m0, m1));
}

// TexelRun's vector loop four at a time; gives how many it did.
RS_TARGET_AVX2 int64_t TexelRun4(double row, double step, int64_t first, int64_t n, int size, int32_t *out) {
    const __m256d r = _mm256_set1_pd(row), k = _mm256_set1_pd(step), lowest = _mm256_set1_pd(-512.0);
    const __m256d highest = _mm256_set1_pd((size + 1) * 256.0), offset = _mm256_set1_pd(1024.0);
    const __m128i back = _mm_set1_epi32(1024);
    int64_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const double x = static_cast<double>(first + i);
        __m256d v = _mm256_add_pd(r, _mm256_mul_pd(k, _mm256_set_pd(x + 3.0, x + 2.0, x + 1.0, x)));
        v = _mm256_min_pd(_mm256_max_pd(v, lowest), highest);
        const __m128i q = _mm_sub_epi32(_mm256_cvttpd_epi32(_mm256_add_pd(v, offset)), back);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), q);
    }
    return i;
}

// TintRun eight texels at a time; gives how many it did (n rounded down
// to eight).
template <bool TEST, bool BLEND>
RS_TARGET_AVX2 int64_t TintRun8(uint32_t *d, const uint32_t *s, int64_t n, const Tint &tint) {
    const __m256i t = _mm256_broadcastsi128_si256(Tint16(tint));
    const __m256i zero = _mm256_setzero_si256();
    int64_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + i));
        Put8<TEST, BLEND>(d + i, Mul255x16(_mm256_unpacklo_epi8(c, zero), t), Mul255x16(_mm256_unpackhi_epi8(c, zero), t));
    }
    return i;
}

// SampleRowPairs eight pixels at a time; gives how many it drew (n
// rounded down to eight).
template <bool TEST, bool BLEND>
RS_TARGET_AVX2 int64_t SampleRowPairs8(uint32_t *d, const Rows &rows, const PairCol *pcols, const __m128i *w,
                                       int64_t n, const Tint &tint) {
    const __m256i fy = _mm256_set1_epi32(static_cast<int>(rows.fy));
    const __m256i tint16 = _mm256_broadcastsi128_si256(Tint16(tint));
    const uint32_t *r0 = rows.row0, *r1 = rows.row1;
    int64_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const PairCol *c = pcols + i;
        const __m128i *wi = w + i;
        const __m256i w04 = Both(wi[0], wi[4]), w15 = Both(wi[1], wi[5]);
        const __m256i w26 = Both(wi[2], wi[6]), w37 = Both(wi[3], wi[7]);
        const __m256i topLo = AlongXPairs8(r0 + c[0].x, r0 + c[1].x, r0 + c[4].x, r0 + c[5].x, w04, w15);
        const __m256i topHi = AlongXPairs8(r0 + c[2].x, r0 + c[3].x, r0 + c[6].x, r0 + c[7].x, w26, w37);
        const __m256i botLo = AlongXPairs8(r1 + c[0].x, r1 + c[1].x, r1 + c[4].x, r1 + c[5].x, w04, w15);
        const __m256i botHi = AlongXPairs8(r1 + c[2].x, r1 + c[3].x, r1 + c[6].x, r1 + c[7].x, w26, w37);
        AlongYPut8<TEST, BLEND>(d + i, topLo, topHi, botLo, botHi, fy, tint16, tint.white);
    }
    return i;
}

// SampleSpanPairs eight pixels at a time; si and ti have room for n
// rounded up to eight.
template <bool TEST, bool BLEND>
RS_TARGET_AVX2 void SampleSpanPairs8(uint32_t *d, const RsTexture &t, int32_t *si, int32_t *ti, int64_t n,
                                     const Tint &tint) {
    const __m256i tint16 = _mm256_broadcastsi128_si256(Tint16(tint));
    for (int64_t i = 0; i < n; i += 8) {
        const int64_t left = n - i;
        uint32_t spare[8];
        uint32_t *out = d + i;
        if (left < 8) {
            for (int64_t k = 0; k < 8; ++k) {
                if (k < left) spare[k] = out[k];
                else si[i + k] = si[i + left - 1], ti[i + k] = ti[i + left - 1];
            }
            out = spare;
        }
        // PairAt and RowsAt for the eight, as offsets into the texels.
        const __m256i s8 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(si + i));
        const __m256i t8 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(ti + i));
        const __m256i low8 = _mm256_set1_epi32(0xFF), zero = _mm256_setzero_si256();
        const __m256i x0 = _mm256_srai_epi32(s8, 8), last = _mm256_set1_epi32(t.width - 2);
        const __m256i left8 = _mm256_cmpgt_epi32(zero, x0), right8 = _mm256_cmpgt_epi32(x0, last);
        const __m256i x = _mm256_blendv_epi8(_mm256_blendv_epi8(x0, zero, left8), last, right8);
        const __m256i fx = _mm256_blendv_epi8(_mm256_andnot_si256(left8, _mm256_and_si256(s8, low8)),
                                              _mm256_set1_epi32(256), right8);
        const __m256i y0 = _mm256_srai_epi32(t8, 8), hmax = _mm256_set1_epi32(t.height - 1);
        const __m256i ya = _mm256_min_epi32(_mm256_max_epi32(y0, zero), hmax);
        const __m256i yb = _mm256_min_epi32(_mm256_max_epi32(_mm256_add_epi32(y0, _mm256_set1_epi32(1)), zero), hmax);
        const __m256i width = _mm256_set1_epi32(t.width);
        alignas(32) int32_t upAt[8], downAt[8];
        _mm256_store_si256(reinterpret_cast<__m256i *>(upAt), _mm256_add_epi32(_mm256_mullo_epi32(ya, width), x));
        _mm256_store_si256(reinterpret_cast<__m256i *>(downAt), _mm256_add_epi32(_mm256_mullo_epi32(yb, width), x));
        const __m256i fy = _mm256_and_si256(t8, low8);
        const uint32_t *up[8], *down[8];
        for (int k = 0; k < 8; ++k) {
            up[k] = t.texels + upAt[k];
            down[k] = t.texels + downAt[k];
        }
        __m128i wl[4], wh[4];
        PairWeights(_mm256_castsi256_si128(fx), wl);
        PairWeights(_mm256_extracti128_si256(fx, 1), wh);
        const __m256i w04 = Both(wl[0], wh[0]), w15 = Both(wl[1], wh[1]);
        const __m256i w26 = Both(wl[2], wh[2]), w37 = Both(wl[3], wh[3]);
        const __m256i topLo = AlongXPairs8(up[0], up[1], up[4], up[5], w04, w15);
        const __m256i topHi = AlongXPairs8(up[2], up[3], up[6], up[7], w26, w37);
        const __m256i botLo = AlongXPairs8(down[0], down[1], down[4], down[5], w04, w15);
        const __m256i botHi = AlongXPairs8(down[2], down[3], down[6], down[7], w26, w37);
        AlongYPut8<TEST, BLEND>(out, topLo, topHi, botLo, botHi, fy, tint16, tint.white);
        if (left < 8)
            for (int64_t k = 0; k < left; ++k) d[i + k] = spare[k];
    }
}
#endif

// A run of samples at texel positions si[i], ti[i] (1/256 texel).
template <bool TEST, bool BLEND>
void SampleSpan(uint32_t *d, const RsTexture &t, const int32_t *si, const int32_t *ti, int64_t n,
                const Tint &tint) {
    int64_t i = 0;
#if defined(__SSE2__)
    if (vectors) {
        for (; i + 4 <= n; i += 4) {
            Cols c[4];
            Rows r[4];
            for (int k = 0; k < 4; ++k) {
                c[k] = ColsAt(t.width, si[i + k]);
                r[k] = RowsAt(t, ti[i + k]);
            }
            SamplePut4<TEST, BLEND>(
                d + i, Gather4(r[0].row0, r[1].row0, r[2].row0, r[3].row0, c[0].x0, c[1].x0, c[2].x0, c[3].x0),
                Gather4(r[0].row0, r[1].row0, r[2].row0, r[3].row0, c[0].x1, c[1].x1, c[2].x1, c[3].x1),
                Gather4(r[0].row1, r[1].row1, r[2].row1, r[3].row1, c[0].x0, c[1].x0, c[2].x0, c[3].x0),
                Gather4(r[0].row1, r[1].row1, r[2].row1, r[3].row1, c[0].x1, c[1].x1, c[2].x1, c[3].x1),
                _mm_set_epi32(static_cast<int>(c[3].fx), static_cast<int>(c[2].fx), static_cast<int>(c[1].fx),
                              static_cast<int>(c[0].fx)),
                _mm_set_epi32(static_cast<int>(r[3].fy), static_cast<int>(r[2].fy), static_cast<int>(r[1].fy),
                              static_cast<int>(r[0].fy)),
                tint);
        }
    }
#endif
    for (; i < n; ++i) SamplePut<TEST, BLEND>(d + i, t, si[i], ti[i], tint);
}

// A corner snapped to 1/256 of a pixel.
struct Point {
    int64_t x, y;
};

bool Snap(const RsVertex &v, Point &p) {
    if (!(std::fabs(v.x) <= MAX_COORD) || !(std::fabs(v.y) <= MAX_COORD)) return false;   // NaN too
    p.x = std::llround(static_cast<double>(v.x) * 256.0);
    p.y = std::llround(static_cast<double>(v.y) * 256.0);
    return true;
}

// An edge function: e(X, Y) = a X + b Y + c in 1/256 pixels, >= 0 inside.
struct Edge {
    int64_t a, b, c;
};

Edge MakeEdge(const Point &p, const Point &q) {
    const int64_t dx = q.x - p.x, dy = q.y - p.y;
    const bool horizontal = dy == 0;
    const bool include = horizontal ? ((dx > 0) == INCLUDE_TOP) : ((dy < 0) == INCLUDE_LEFT);
    return {-dy, dx, dy * p.x - dx * p.y - (include ? 0 : 1)};
}

// Texture coordinates over the picture: s(px, py) = s0 + sx px + sy py in
// 1/256 texel, where an integer s lands on a texel centre.
struct Plane {
    double s0, sx, sy, t0, tx, ty;
};

// The plane through three snapped corners and their texture coordinates.
// False when they are collinear.
bool MakePlane(const Point &p0, const Point &p1, const Point &p2, const RsVertex &a,
               const RsVertex &b, const RsVertex &c, Plane &pl) {
    const double x0 = p0.x / 256.0, y0 = p0.y / 256.0;
    const double d1x = p1.x / 256.0 - x0, d1y = p1.y / 256.0 - y0;
    const double d2x = p2.x / 256.0 - x0, d2y = p2.y / 256.0 - y0;
    const double area = d1x * d2y - d1y * d2x;
    if (area == 0.0) return false;
    const double du1 = static_cast<double>(b.u) - a.u, du2 = static_cast<double>(c.u) - a.u;
    const double dv1 = static_cast<double>(b.v) - a.v, dv2 = static_cast<double>(c.v) - a.v;
    const double dudx = (du1 * d2y - du2 * d1y) / area, dudy = (du2 * d1x - du1 * d2x) / area;
    const double dvdx = (dv1 * d2y - dv2 * d1y) / area, dvdy = (dv2 * d1x - dv1 * d2x) / area;
    // At the centre of pixel (0, 0), less half a texel.
    const double u00 = a.u + dudx * (0.5 - x0) + dudy * (0.5 - y0) - 0.5;
    const double v00 = a.v + dvdx * (0.5 - x0) + dvdy * (0.5 - y0) - 0.5;
    pl = {u00 * 256.0, dudx * 256.0, dudy * 256.0, v00 * 256.0, dvdx * 256.0, dvdy * 256.0};
    return true;
}

// 1/256-texel coordinate to an integer, floored, kept within a texel of
// the picture's edge (clamping makes anything farther sample the same;
// NaN lands on the low side).
inline int32_t TexelFixed(double s, int size) {
    const double hi = (size + 1) * 256.0;
    if (!(s >= -512.0)) s = -512.0;
    if (s > hi) s = hi;
    return static_cast<int32_t>(s + 1024.0) - 1024;
}

// TexelFixed(row + step x, size) for x = first .. first + n - 1, into out
// (two at a time where SSE2 is there: the same operations on doubles).
void TexelRun(double row, double step, int64_t first, int64_t n, int size, int32_t *out) {
    int64_t i = 0;
#if RS_AVX2
    if (vectors && wide) i = TexelRun4(row, step, first, n, size, out);
#endif
#if defined(__SSE2__)
    if (vectors) {
        const __m128d r = _mm_set1_pd(row), k = _mm_set1_pd(step), lowest = _mm_set1_pd(-512.0);
        const __m128d highest = _mm_set1_pd((size + 1) * 256.0), offset = _mm_set1_pd(1024.0);
        const __m128i back = _mm_set1_epi32(1024);
        for (; i + 2 <= n; i += 2) {
            const double x = static_cast<double>(first + i);
            __m128d v = _mm_add_pd(r, _mm_mul_pd(k, _mm_set_pd(x + 1.0, x)));
            v = _mm_min_pd(_mm_max_pd(v, lowest), highest);   // max gives -512 for NaN, as TexelFixed
            const __m128i q = _mm_sub_epi32(_mm_cvttpd_epi32(_mm_add_pd(v, offset)), back);
            _mm_storel_epi64(reinterpret_cast<__m128i *>(out + i), q);
        }
    }
#endif
    for (; i < n; ++i) out[i] = TexelFixed(row + step * static_cast<double>(first + i), size);
}

// An edge's limit on each row's span, walked down the rows without a
// division: floor(m / K) for the edge's value m at the row's first pixel
// centre (K = |a| 256), with its remainder, and the same for the step from
// one row to the next.  A horizontal edge (K = 0) keeps m itself.
struct EdgeWalk {
    int64_t K;
    bool first;       // a > 0: the limit is the span's first pixel, else its last
    int64_t q, r;     // m = q K + r, 0 <= r < K
    int64_t dq, dr;
};

EdgeWalk StartWalk(const Edge &e, int64_t Y) {
    const int64_t k = e.a * 256, m = e.a * 128 + e.b * Y + e.c, step = e.b * 256;
    EdgeWalk w{};
    w.first = k > 0;
    w.K = k > 0 ? k : -k;
    if (w.K == 0) {
        w.q = m;
        w.dq = step;
        return w;
    }
    w.q = FloorDiv(m, w.K);
    w.r = m - w.q * w.K;
    w.dq = FloorDiv(step, w.K);
    w.dr = step - w.dq * w.K;
    return w;
}

// Narrows [lo, hi] to the pixels of the walk's row inside the edge.
inline void Clip(const EdgeWalk &w, int64_t &lo, int64_t &hi) {
    if (w.K == 0) {
        if (w.q < 0) hi = lo - 1;
    } else if (w.first) {
        if (-w.q > lo) lo = -w.q;   // ceil(-m / K)
    } else if (w.q < hi) {
        hi = w.q;
    }
}

inline void Step(EdgeWalk &w) {
    w.q += w.dq;
    w.r += w.dr;
    if (w.K != 0 && w.r >= w.K) {
        w.r -= w.K;
        ++w.q;
    }
}

// shared: the quad's plane, when both its triangles lie in one (else each
// triangle makes its own).
template <bool TEST, bool BLEND>
void Triangle(const RsTexture *tex, const RsVertex &va, const RsVertex &vb, const RsVertex &vc,
              const Plane *shared) {
    Point p0, p1, p2;
    if (!Snap(va, p0) || !Snap(vb, p1) || !Snap(vc, p2)) return;
    const RsVertex *a = &va, *b = &vb, *c = &vc;
    const int64_t area = (p1.x - p0.x) * (p2.y - p0.y) - (p1.y - p0.y) * (p2.x - p0.x);
    if (area == 0) return;
    if (area < 0) {   // no culling: turn it clockwise
        std::swap(p1, p2);
        std::swap(b, c);
    }
    const Edge e[3] = {MakeEdge(p0, p1), MakeEdge(p1, p2), MakeEdge(p2, p0)};
    Plane pl{};
    if (shared) {
        pl = *shared;
    } else if (tex && !MakePlane(p0, p1, p2, *a, *b, *c, pl)) {
        return;
    }
    const Tint tint(a->argb);
    const uint32_t colour = a->argb;

    const int64_t minY = std::min({p0.y, p1.y, p2.y}), maxY = std::max({p0.y, p1.y, p2.y});
    const int64_t minX = std::min({p0.x, p1.x, p2.x}), maxX = std::max({p0.x, p1.x, p2.x});
    const int64_t rowLo = std::max<int64_t>(0, (minY >> 8) - 1);
    const int64_t rowHi = std::min<int64_t>(RS_HEIGHT - 1, (maxY >> 8) + 1);
    const int64_t colLo = std::max<int64_t>(0, (minX >> 8) - 1);
    const int64_t colHi = std::min<int64_t>(RS_WIDTH - 1, (maxX >> 8) + 1);
    EdgeWalk walk[3];
    for (int k = 0; k < 3; ++k) walk[k] = StartWalk(e[k], rowLo * 256 + 128);
    for (int64_t py = rowLo; py <= rowHi; ++py) {
        int64_t lo = colLo, hi = colHi;
        for (EdgeWalk &w : walk) {
            Clip(w, lo, hi);
            Step(w);
        }
        if (lo > hi) continue;
        uint32_t *d = Row(py);
        if (!tex) {
            FillRun<TEST, BLEND>(d + lo, hi - lo + 1, colour);
            continue;
        }
        const double sRow = pl.s0 + pl.sy * static_cast<double>(py);
        const double tRow = pl.t0 + pl.ty * static_cast<double>(py);
        // Room for a last group of four.
        int32_t si[RS_WIDTH + 8], ti[RS_WIDTH + 8];
        const int64_t n = hi - lo + 1;
        TexelRun(sRow, pl.sx, lo, n, tex->width, si);
        TexelRun(tRow, pl.tx, lo, n, tex->height, ti);
#if defined(__SSE2__)
        if (vectors && tex->width >= 2) {
#if RS_AVX2
            if (wide) {
                SampleSpanPairs8<TEST, BLEND>(d + lo, *tex, si, ti, n, tint);
                continue;
            }
#endif
            SampleSpanPairs<TEST, BLEND>(d + lo, *tex, si, ti, n, tint);
            continue;
        }
#endif
        SampleSpan<TEST, BLEND>(d + lo, *tex, si, ti, n, tint);
    }
}

// The rows or columns whose centres lie between two snapped edges, with
// the tie rule: [first, last].
void CentresBetween(int64_t lo, int64_t hi, bool includeLow, int limit, int64_t &first,
                    int64_t &last) {
    // Centre of pixel n is 256 n + 128.
    first = includeLow ? -FloorDiv(-(lo - 128), 256) : FloorDiv(lo - 128, 256) + 1;
    last = includeLow ? -FloorDiv(-(hi - 128), 256) - 1 : FloorDiv(hi - 128, 256);
    if (first < 0) first = 0;
    if (last > limit - 1) last = limit - 1;
}

// A quad with its sides along the picture's axes and its texture's axes
// along them too, at any scale: each row samples one pair of texture rows
// and each column the same texels.  An unscaled one (a texel a pixel) is
// simpler still, and a plain copy where it is opaque and untinted.  False
// when the quad is not one of these.
bool QuadPlane(const RsQuad &q, Plane &pl);

template <bool TEST, bool BLEND>
bool AxisQuad(const RsTexture *tex, const RsQuad &q) {
    const RsVertex &tl = q.v[0], &tr = q.v[1], &bl = q.v[2], &br = q.v[3];
    if (tl.y != tr.y || bl.y != br.y || tl.x != bl.x || tr.x != br.x) return false;
    if (tl.v != tr.v || bl.v != br.v || tl.u != bl.u || tr.u != br.u) return false;
    if (tl.argb != tr.argb || tl.argb != bl.argb) return false;
    Point p0, p1, p2;
    if (!Snap(tl, p0) || !Snap(tr, p1) || !Snap(bl, p2)) return false;
    if (p0.x == p1.x || p0.y == p2.y) return true;   // nothing to draw
    // The pixels whose centres the two triangles cover.
    const int64_t xl = std::min(p0.x, p1.x), xr = std::max(p0.x, p1.x);
    const int64_t yt = std::min(p0.y, p2.y), yb = std::max(p0.y, p2.y);
    int64_t col0, col1, row0, row1;
    CentresBetween(xl, xr, INCLUDE_LEFT, RS_WIDTH, col0, col1);
    CentresBetween(yt, yb, INCLUDE_TOP, RS_HEIGHT, row0, row1);
    if (col0 > col1 || row0 > row1) return true;
    const Tint tint(tl.argb);
    const bool fullRows = col0 == 0 && col1 == RS_WIDTH - 1;
    // Every pixel of a full row given one colour c, whatever was there.
    const auto covers = [&](uint32_t c) { return fullRows && (!BLEND || c >> 24 == 255); };
    if (!tex) {
        const bool all = covers(tl.argb);
        for (int64_t py = row0; py <= row1; ++py) {
            uint32_t *d = all ? WholeRow(py) : Row(py);
            FillRun<TEST, BLEND>(d + col0, col1 - col0 + 1, tl.argb);
        }
        return true;
    }
    // The general path's plane, so the same texels and weights.
    Plane pl;
    if (!QuadPlane(q, pl)) return false;
    if (pl.sy != 0.0 || pl.tx != 0.0) return false;
    int32_t si[RS_WIDTH];
    Cols cols[RS_WIDTH];
    bool colsMade = false;
#if defined(__SSE2__)
    // Texel pairs where the texture is wide enough.
    const bool pairs = vectors && tex->width >= 2;
    PairCol pcols[RS_WIDTH];
    __m128i weights[RS_WIDTH];
#endif
    // The columns' texel positions (all of them only when a row samples).
    const double sRow = pl.s0 + pl.sy * 0.0;
    const int32_t si0 = TexelFixed(sRow + pl.sx * static_cast<double>(col0), tex->width);
    const int32_t siEnd = TexelFixed(sRow + pl.sx * static_cast<double>(col1), tex->width);
    // One texel a pixel, never clamped, on texel centres.
    const bool whole = siEnd - si0 == (col1 - col0) * 256 && (si0 & 0xFF) == 0 && (si0 >> 8) >= 0 &&
                       (siEnd >> 8) < tex->width;
    // A few texels all alike (a quad stretched from one spot of a sheet, as
    // the fades are): every sample is that texel.
    {
        const int32_t tiA = TexelFixed(pl.t0 + pl.ty * static_cast<double>(row0), tex->height);
        const int32_t tiB = TexelFixed(pl.t0 + pl.ty * static_cast<double>(row1), tex->height);
        const auto clampX = [&](int32_t x) { return x < 0 ? 0 : (x >= tex->width ? tex->width - 1 : x); };
        const auto clampY = [&](int32_t y) { return y < 0 ? 0 : (y >= tex->height ? tex->height - 1 : y); };
        const int32_t xa = clampX(std::min(si0, siEnd) >> 8), xb = clampX((std::max(si0, siEnd) >> 8) + 1);
        const int32_t ya = clampY(std::min(tiA, tiB) >> 8), yb = clampY((std::max(tiA, tiB) >> 8) + 1);
        if ((xb - xa + 1) * (yb - ya + 1) <= 16) {
            const uint32_t first = tex->texels[static_cast<long>(ya) * tex->width + xa];
            bool alike = true;
            for (int32_t y = ya; y <= yb && alike; ++y)
                for (int32_t x = xa; x <= xb; ++x)
                    alike &= tex->texels[static_cast<long>(y) * tex->width + x] == first;
            if (alike) {
                const uint32_t c = TintTexel(first, tint);
                const bool all = covers(c);
                for (int64_t py = row0; py <= row1; ++py)
                    FillRun<TEST, BLEND>((all ? WholeRow(py) : Row(py)) + col0, col1 - col0 + 1, c);
                return true;
            }
        }
    }
    for (int64_t py = row0; py <= row1; ++py) {
        const int32_t ti = TexelFixed(pl.t0 + pl.ty * static_cast<double>(py) + pl.tx * 0.0, tex->height);
        const int32_t row = ti >> 8;
        if (whole && (ti & 0xFF) == 0 && row >= 0 && row < tex->height) {
            // Texel centres exactly: each pixel is its texel, tinted.
            const uint32_t *s = tex->texels + static_cast<long>(row) * tex->width + (si0 >> 8);
            const int64_t n = col1 - col0 + 1;
            if (tint.white) {
                const int64_t x = si0 >> 8;
                const uint64_t *bits = tex->opaque ? tex->opaque + static_cast<long>(row) * RS_OpaqueWords(tex->width) : nullptr;
                if (fullRows && owed[py]) {
                    if (bits) CopyKnownRun<TEST, BLEND, true>(WholeRow(py), s, x, n, bits);
                    else CopyRun<TEST, BLEND, true>(WholeRow(py), s, n);
                } else {
                    if (bits) CopyKnownRun<TEST, BLEND, false>(Row(py) + col0, s, x, n, bits);
                    else CopyRun<TEST, BLEND, false>(Row(py) + col0, s, n);
                }
                continue;
            }
            uint32_t *d = Row(py) + col0;
            int64_t done = 0;
#if RS_AVX2
            if (wide && vectors) done = TintRun8<TEST, BLEND>(d, s, n, tint);
#endif
            TintRun<TEST, BLEND>(d + done, s + done, n - done, tint);
            continue;
        }
        uint32_t *d = Row(py);
        const int64_t n = col1 - col0 + 1;
        if (!colsMade) {   // the same texels and weights in every row
            TexelRun(sRow, pl.sx, col0, n, tex->width, si + col0);
            int64_t from = col0;   // the columns that take the scalar code
#if defined(__SSE2__)
            if (pairs) from = col0 + (n & ~int64_t(3));
#endif
            for (int64_t px = from; px <= col1; ++px) cols[px] = ColsAt(tex->width, si[px]);
#if defined(__SSE2__)
            if (pairs) {
                for (int64_t px = col0; px <= col1; ++px) pcols[px - col0] = PairAt(tex->width, si[px]);
                for (int64_t i = 0; i + 4 <= n; i += 4)
                    PairWeights(_mm_set_epi32(static_cast<int>(pcols[i + 3].fx), static_cast<int>(pcols[i + 2].fx),
                                              static_cast<int>(pcols[i + 1].fx), static_cast<int>(pcols[i].fx)),
                                weights + i);
            }
#endif
            colsMade = true;
        }
#if defined(__SSE2__)
        if (pairs) {
            const Rows rows = RowsAt(*tex, ti);
            const int64_t n4 = n & ~int64_t(3);
            int64_t done = 0;
#if RS_AVX2
            if (wide) done = SampleRowPairs8<TEST, BLEND>(d + col0, rows, pcols, weights, n4, tint);
#endif
            SampleRowPairs<TEST, BLEND>(d + col0 + done, rows, pcols + done, weights + done, n4 - done, tint);
            for (int64_t i = n4; i < n; ++i)
                SampleAtPut<TEST, BLEND>(d + col0 + i, rows, cols[col0 + i].x0, cols[col0 + i].x1, cols[col0 + i].fx, tint);
            continue;
        }
#endif
        SampleRow<TEST, BLEND>(d + col0, RowsAt(*tex, ti), cols + col0, n, tint);
    }
    return true;
}

// A quad's corners as the game makes them form a parallelogram (a turned
// rectangle, seen without perspective), and so do their texture
// coordinates: then one plane serves both triangles, computed once, and
// the fast paths can use the very same one.
bool QuadPlane(const RsQuad &q, Plane &pl) {
    Point p[4];
    for (int i = 0; i < 4; ++i)
        if (!Snap(q.v[i], p[i])) return false;
    if (p[0].x + p[3].x != p[1].x + p[2].x || p[0].y + p[3].y != p[1].y + p[2].y) return false;
    if (static_cast<double>(q.v[0].u) + q.v[3].u != static_cast<double>(q.v[1].u) + q.v[2].u ||
        static_cast<double>(q.v[0].v) + q.v[3].v != static_cast<double>(q.v[1].v) + q.v[2].v)
        return false;
    return MakePlane(p[0], p[1], p[2], q.v[0], q.v[1], q.v[2], pl);
}

template <bool TEST, bool BLEND>
void Quads(const RsTexture *tex, const RsQuad *quads, int count) {
    for (int i = 0; i < count; ++i) {
        const RsQuad &q = quads[i];
        // A tint this faint leaves every pixel as it was: under the alpha
        // test nothing passes, and blending at alpha 0 keeps the picture.
        const uint32_t a = q.v[0].argb >> 24;
        if (fastPaths && q.v[0].argb == q.v[1].argb && q.v[0].argb == q.v[2].argb &&
            q.v[0].argb == q.v[3].argb && ((TEST && a <= 8) || (BLEND && a == 0)))
            continue;
        if (fastPaths && AxisQuad<TEST, BLEND>(tex, q)) continue;
        Plane pl;
        const bool one = tex && QuadPlane(q, pl);
        Triangle<TEST, BLEND>(tex, q.v[0], q.v[1], q.v[2], one ? &pl : nullptr);
        Triangle<TEST, BLEND>(tex, q.v[1], q.v[3], q.v[2], one ? &pl : nullptr);
    }
}

}  // namespace

uint32_t *RS_Pixels() {
    PayClear();
    return picture;
}

void RS_Clear(uint32_t argb) {
    clearColour = argb;
    std::fill(owed, owed + RS_HEIGHT, true);
}

void RS_SetState(bool test, bool blend) {
    alphaTest = test;
    // The alpha test needs the blender on: a pixel that passes it still
    // blends by its alpha.
    blending = blend || test;
}

void RS_SetFastPaths(bool on) { fastPaths = on; }

void RS_SetVectors(bool on) { vectors = on && vectorsThere; }

void RS_SetWideVectors(bool on) { wide = on && avx2There; }

void RS_DrawQuads(const RsTexture *tex, const RsQuad *quads, int count) {
    if (!quads || count <= 0) return;
    if (tex && (!tex->texels || tex->width <= 0 || tex->height <= 0)) tex = nullptr;
    if (alphaTest) {
        Quads<true, true>(tex, quads, count);
    } else if (blending) {
        Quads<false, true>(tex, quads, count);
    } else {
        Quads<false, false>(tex, quads, count);
    }
}

int RS_OpaqueWords(int width) { return width > 0 ? (width / RS_OPAQUE_BLOCK + 63) / 64 : 0; }

void RS_FindOpaque(const uint32_t *texels, int width, int height, uint64_t *out) {
    if (!texels || !out || width <= 0 || height <= 0) return;
    const int words = RS_OpaqueWords(width);
    for (int y = 0; y < height; ++y) {
        const uint32_t *row = texels + static_cast<long>(y) * width;
        uint64_t *bits = out + static_cast<long>(y) * words;
        std::fill(bits, bits + words, 0);
        for (int b = 0; b < width / RS_OPAQUE_BLOCK; ++b) {
            uint32_t all = 0xFFFFFFFFu;
            for (int k = 0; k < RS_OPAQUE_BLOCK; ++k) all &= row[b * RS_OPAQUE_BLOCK + k];
            if (all >> 24 == 255) bits[b / 64] |= uint64_t(1) << (b % 64);
        }
    }
}

void RS_FromRGBA(const uint8_t *rgba, long count, uint32_t *out) {
    for (long i = 0; i < count; ++i, rgba += 4)
        out[i] = static_cast<uint32_t>(rgba[3]) << 24 | static_cast<uint32_t>(rgba[0]) << 16 |
                 static_cast<uint32_t>(rgba[1]) << 8 | rgba[2];
}

void RS_CopyRGBA(uint8_t *out) {
    PayClear();
    for (uint32_t c : picture) {
        out[0] = static_cast<uint8_t>(c >> 16);
        out[1] = static_cast<uint8_t>(c >> 8);
        out[2] = static_cast<uint8_t>(c);
        out[3] = static_cast<uint8_t>(c >> 24);
        out += 4;
    }
}
