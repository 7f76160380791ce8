// The software rasteriser on its own: what one quad leaves in the picture,
// edges shared by neighbours drawn once, the fast paths against the general
// path, and input no picture should come from.
#include "platform/soft/raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr uint32_t BLACK = 0xFF000000u;

RsQuad Rect(float x, float y, float w, float h, float u, float v, float sw, float sh,
            uint32_t argb) {
    RsQuad q;
    q.v[0] = {x, y, u, v, argb};
    q.v[1] = {x + w, y, u + sw, v, argb};
    q.v[2] = {x, y + h, u, v + sh, argb};
    q.v[3] = {x + w, y + h, u + sw, v + sh, argb};
    return q;
}

// Turns the corners about the quad's centre by a (radians) on the screen.
RsQuad Turned(RsQuad q, double a) {
    const double cx = (q.v[0].x + q.v[3].x) * 0.5, cy = (q.v[0].y + q.v[3].y) * 0.5;
    for (RsVertex &v : q.v) {
        const double x = v.x - cx, y = v.y - cy;
        v.x = static_cast<float>(cx + x * std::cos(a) - y * std::sin(a));
        v.y = static_cast<float>(cy + y * std::cos(a) + x * std::sin(a));
    }
    return q;
}

uint32_t At(int x, int y) { return RS_Pixels()[y * RS_WIDTH + x]; }

int Channel(uint32_t c, int k) { return static_cast<int>((c >> (8 * k)) & 0xFF); }

// A 4 x 4 test texture: opaque red, green, blue, white quarters of 2 x 2,
// except that the white quarter's bottom-right texel is clear.
struct Fixture {
    std::vector<uint32_t> texels;
    RsTexture tex;
    Fixture() {
        const uint32_t quarter[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) texels.push_back(quarter[(y / 2) * 2 + x / 2]);
        texels[15] = 0x00FFFFFFu;
        tex = {texels.data(), 4, 4};
        RS_SetFastPaths(true);
        RS_SetState(true, true);
        RS_Clear(BLACK);
    }
    ~Fixture() { RS_SetFastPaths(true); }
};

TEST(Raster, OneQuadShadesAsTheShaderDoes) {
    struct Case {
        const char *what;
        bool test, blend;
        RsQuad quad;
        bool textured;
        int x, y;          // pixel looked at
        uint32_t expect;
    };
    const Case cases[] = {
        {"texel copied 1:1", true, true, Rect(10, 10, 4, 4, 0, 0, 4, 4, 0xFFFFFFFFu), true, 12, 10,
         0xFF00FF00u},
        {"texel times tint, channel by channel", true, true,
         Rect(10, 10, 2, 2, 2, 2, 2, 2, 0xFF804020u), true, 10, 10, 0xFF804020u},
        {"tint alpha 9 passes the alpha test and blends", true, true,
         Rect(10, 10, 2, 2, 2, 2, 2, 2, 0x09FFFFFFu), true, 10, 10, 0xFF090909u},
        {"tint alpha 8 is dropped", true, true, Rect(10, 10, 2, 2, 2, 2, 2, 2, 0x08FFFFFFu), true,
         10, 10, BLACK},
        {"without the test alpha 8 blends", false, true,
         Rect(10, 10, 2, 2, 2, 2, 2, 2, 0x08FFFFFFu), true, 10, 10, 0xFF080808u},
        {"half alpha over black", true, true, Rect(10, 10, 2, 2, 2, 2, 2, 2, 0x80FFFFFFu), true, 10,
         10, 0xFF808080u},
        {"blending off replaces, alpha too", false, false,
         Rect(10, 10, 2, 2, 2, 2, 2, 2, 0x80FFFFFFu), true, 10, 10, 0x80FFFFFFu},
        {"clear texel dropped by the test", true, true, Rect(10, 10, 1, 1, 3, 3, 1, 1, 0xFFFFFFFFu),
         true, 10, 10, BLACK},
        {"no texture: the tint alone", true, true, Rect(10, 10, 3, 3, 0, 0, 1, 1, 0xFF123456u),
         false, 12, 12, 0xFF123456u},
        {"no texture, half alpha", true, true, Rect(10, 10, 3, 3, 0, 0, 1, 1, 0x80FF0000u), false,
         11, 11, 0xFF800000u},
        {"beyond the texture: clamped to its edge", true, true,
         Rect(10, 10, 8, 1, 0, 0, 8, 1, 0xFFFFFFFFu), true, 17, 10, 0xFF00FF00u},
        {"left of the texture: clamped too", true, true,
         Rect(10, 10, 8, 1, -4, 0, 8, 1, 0xFFFFFFFFu), true, 10, 10, 0xFFFF0000u},
        {"pixel right of the quad untouched", true, true,
         Rect(10, 10, 4, 4, 0, 0, 4, 4, 0xFFFFFFFFu), true, 14, 10, BLACK},
    };
    for (const Case &c : cases) {
        for (bool fast : {true, false}) {
            Fixture f;
            RS_SetFastPaths(fast);
            RS_SetState(c.test, c.blend);
            RS_DrawQuads(c.textured ? &f.tex : nullptr, &c.quad, 1);
            EXPECT_EQ(At(c.x, c.y), c.expect) << c.what << (fast ? "" : " (general path)");
        }
    }
}

TEST(Raster, BilinearBetweenTexelCentresAndClampedAtEdges) {
    Fixture f;
    // Red to green across the top row, stretched to 32 pixels: texel
    // centres 0.5 .. 3.5 land at x = 4, 12, 20, 28; outside them the edge
    // texel holds, between them the colour runs smoothly.
    const RsQuad q = Rect(0, 0, 32, 1, 0, 0, 4, 1, 0xFFFFFFFFu);
    RS_DrawQuads(&f.tex, &q, 1);
    EXPECT_EQ(At(0, 0), 0xFFFF0000u);     // clamped: pure red
    EXPECT_EQ(At(31, 0), 0xFF00FF00u);    // clamped: pure green
    // Halfway between texels 1 (red) and 2 (green) falls between pixels
    // 15 and 16: 9/16 of the nearer texel each.
    EXPECT_NEAR(Channel(At(15, 0), 2), 143, 1);
    EXPECT_NEAR(Channel(At(15, 0), 1), 112, 1);
    EXPECT_NEAR(Channel(At(16, 0), 2), 112, 1);
    EXPECT_NEAR(Channel(At(16, 0), 1), 143, 1);
    int lastRed = 256;
    for (int x = 8; x <= 24; ++x) {   // red never rises along the ramp
        EXPECT_LE(Channel(At(x, 0), 2), lastRed) << x;
        lastRed = Channel(At(x, 0), 2);
    }
}

TEST(Raster, TurnedAndMirroredQuadsKeepTheirCorners) {
    Fixture f;
    // A quarter turn clockwise on the screen: the texture's top-left (red)
    // goes to the top right.  Mirrored (corners given right to left) shows
    // the texture flipped, not culled.
    const RsQuad turned = Turned(Rect(100, 100, 40, 40, 0, 0, 4, 4, 0xFFFFFFFFu), M_PI / 2);
    RS_DrawQuads(&f.tex, &turned, 1);
    EXPECT_EQ(At(135, 104), 0xFFFF0000u);
    EXPECT_EQ(At(104, 104), 0xFF0000FFu);
    EXPECT_EQ(At(135, 135), 0xFF00FF00u);

    const RsQuad mirrored = Rect(240, 100, -40, 40, 0, 0, 4, 4, 0xFFFFFFFFu);
    RS_DrawQuads(&f.tex, &mirrored, 1);
    EXPECT_EQ(At(204, 104), 0xFF00FF00u);
    EXPECT_EQ(At(235, 104), 0xFFFF0000u);

    // A quad folded flat (turned a quarter about its own x axis) draws nothing.
    RsQuad flat = Rect(300, 100, 40, 40, 0, 0, 4, 4, 0xFFFFFFFFu);
    flat.v[0].y = flat.v[1].y = flat.v[2].y = flat.v[3].y = 120.0f;
    RS_DrawQuads(&f.tex, &flat, 1);
    for (int x = 295; x < 345; ++x) EXPECT_EQ(At(x, 120), BLACK) << x;
}

// A lattice of turned parallelograms tiles the picture with no gap and no
// overlap: at half alpha over black each pixel comes out 128 exactly when
// it was drawn once.  The lattice puts corners on pixel centres, on half
// pixels and in between, so every tie of the rule is met.
TEST(Raster, SharedEdgesAreDrawnOnce) {
    for (double angle : {0.0, 0.3, M_PI / 4, 1.1, M_PI / 2}) {
        for (float step : {16.0f, 10.5f, 7.25f}) {
            Fixture f;
            const double c = std::cos(angle), s = std::sin(angle);
            std::vector<RsQuad> quads;
            for (int i = -120; i <= 120; ++i) {
                for (int j = -120; j <= 120; ++j) {
                    auto corner = [&](int a, int b) {
                        const double x = (i + a) * step, y = (j + b) * step;
                        return RsVertex{static_cast<float>(320 + x * c - y * s),
                                        static_cast<float>(240 + x * s + y * c), 0, 0, 0x80FFFFFFu};
                    };
                    RsQuad q{{corner(0, 0), corner(1, 0), corner(0, 1), corner(1, 1)}};
                    quads.push_back(q);
                }
            }
            RS_DrawQuads(nullptr, quads.data(), static_cast<int>(quads.size()));
            int wrong = 0;
            for (int p = 0; p < RS_WIDTH * RS_HEIGHT; ++p) wrong += RS_Pixels()[p] != 0xFF808080u;
            EXPECT_EQ(wrong, 0) << "angle " << angle << " step " << step;
        }
    }
}

// The fast paths give the general path's pixels exactly, for the quads
// they take and for those they must hand back (clamped, scaled, mirrored).
TEST(Raster, FastPathsMatchTheGeneralPath) {
    std::vector<uint32_t> texels(37 * 23);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = static_cast<uint32_t>(i * 2654435761u) | ((i % 5 == 0) ? 0u : 0xFF000000u);
    for (size_t i = 0; i < texels.size(); i += 7) texels[i] = (texels[i] & 0xFFFFFFu) | 0x60000000u;
    for (int y = 10; y <= 13; ++y)   // a patch of one colour, as a sheet's fade spot
        for (int x = 10; x <= 13; ++x) texels[y * 37 + x] = 0xC8402010u;
    const RsTexture tex{texels.data(), 37, 23};
    const RsQuad quads[] = {
        Rect(0, 0, 640, 480, 0, 0, 640, 480, 0xFFFFFFFFu),    // clamped nearly everywhere
        Rect(5, 7, 37, 23, 0, 0, 37, 23, 0xFFFFFFFFu),        // the whole texture 1:1
        Rect(50, 7, 20, 10, 3, 4, 20, 10, 0xFFFFFFFFu),       // part of it 1:1
        Rect(80, 7, 20, 10, 3.5f, 4.25f, 20, 10, 0xFFFFFFFFu),   // between texel centres
        Rect(110.5f, 7.5f, 20, 10, 3, 4, 20, 10, 0xFFFFFFFFu),   // on pixel centres
        Rect(140, 7, 20, 10, 3, 4, 20, 10, 0xC0FF8040u),         // tinted
        Rect(170, 7, 20, 10, 3, 4, 20, 10, 0x07FFFFFFu),         // below the alpha test
        Rect(200, 7, 40, 20, 3, 4, 20, 10, 0xFFFFFFFFu),         // scaled
        Rect(250, 7, -20, 10, 3, 4, 20, 10, 0xFFFFFFFFu),        // mirrored
        Rect(280, 7, 20, 10, 23, 4, -20, 10, 0xFFFFFFFFu),       // texture mirrored
        Rect(300, 40, 30, 30, -10, -10, 30, 30, 0xFFFFFFFFu),    // off the texture's corner
        Rect(-10, 470, 30, 30, 0, 0, 30, 30, 0xFFFFFFFFu),       // off the picture's corner
        Rect(620, -5, 30, 30, 0, 0, 30, 30, 0xFFFFFFFFu),
        Rect(350, 40, 0, 30, 0, 0, 0, 30, 0xFFFFFFFFu),          // no width
        Rect(360, 40, 200, 100, 11.5f, 11.5f, 1, 1, 0xF0FFFFFFu),   // one spot stretched
        Rect(360, 150, 200, 100, 13.5f, 11.5f, 1, 1, 0xF0FFFFFFu),  // the spot's edge
    };
    for (int state = 0; state < 3; ++state) {
        for (bool textured : {true, false}) {
            std::vector<uint32_t> pictures[2];
            for (int fast = 0; fast < 2; ++fast) {
                RS_SetFastPaths(fast == 1);
                RS_SetState(state == 2, state >= 1);
                RS_Clear(0xFF336699u);
                RS_DrawQuads(textured ? &tex : nullptr, quads, static_cast<int>(std::size(quads)));
                pictures[fast].assign(RS_Pixels(), RS_Pixels() + RS_WIDTH * RS_HEIGHT);
            }
            int differ = 0;
            for (size_t p = 0; p < pictures[0].size(); ++p) differ += pictures[0][p] != pictures[1][p];
            EXPECT_EQ(differ, 0) << "state " << state << (textured ? " textured" : " untextured");
        }
    }
    RS_SetFastPaths(true);
}

// A clear is filled in only where it shows: under texels that are not
// opaque, beside quads narrower than the picture, in rows nothing covers,
// and never over what a full-width opaque row put there.
TEST(Raster, AClearShowsWhereNothingCoversIt) {
    std::vector<uint32_t> texels(RS_WIDTH * 6);
    for (size_t i = 0; i < texels.size(); ++i) {
        const uint32_t alpha[] = {0xFF, 0xFF, 0xFF, 0x00, 0x80, 0x08, 0x09, 0xFF, 0xFF, 0xFF, 0xFF};
        texels[i] = (static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFFu) | alpha[i % 11] << 24;
    }
    for (int x = 0; x < RS_WIDTH; ++x) texels[2 * RS_WIDTH + x] |= 0xFF000000u;   // an opaque row
    const RsTexture tex{texels.data(), RS_WIDTH, 6};
    const RsQuad panel = Rect(0, 100, RS_WIDTH, 6, 0, 0, RS_WIDTH, 6, 0xFFFFFFFFu);
    const RsQuad narrow = Rect(1, 200, RS_WIDTH - 1, 6, 1, 0, RS_WIDTH - 1, 6, 0xFFFFFFFFu);
    const RsQuad tinted = Rect(0, 300, RS_WIDTH, 6, 0, 0, RS_WIDTH, 6, 0xFFFF8040u);
    const RsQuad over = Rect(0, 0, RS_WIDTH, RS_HEIGHT, 0, 0, 1, 1, 0xFF204060u);
    const RsQuad shade = Rect(0, 0, RS_WIDTH, RS_HEIGHT, 0, 0, 1, 1, 0x80FFFFFFu);
    struct Step {
        const RsTexture *tex;
        const RsQuad *quad;
        uint32_t clear;   // non-zero: clear to this first
    };
    const Step steps[] = {
        {&tex, &panel, 0xFF336699u}, {&tex, &narrow, 0}, {&tex, &tinted, 0},
        {nullptr, &shade, 0xFF102030u}, {&tex, &panel, 0},   // a clear shaded, then a panel
        {nullptr, &over, 0x80808080u}, {&tex, &panel, 0},    // a clear covered, then a panel
        {&tex, &panel, 0x00000000u},                          // cleared to nothing at all
    };
    for (int state = 0; state < 3; ++state) {
        for (size_t upto = 1; upto <= std::size(steps); ++upto) {
            std::vector<uint32_t> pictures[2];
            for (int fast = 0; fast < 2; ++fast) {   // all scalar and general, then not
                RS_SetFastPaths(fast == 1);
                RS_SetVectors(fast == 1);
                RS_SetState(state == 2, state >= 1);
                RS_Clear(0xFFABCDEFu);
                for (size_t i = 0; i < upto; ++i) {
                    if (steps[i].clear) RS_Clear(steps[i].clear);
                    RS_DrawQuads(steps[i].tex, steps[i].quad, 1);
                }
                pictures[fast].assign(RS_Pixels(), RS_Pixels() + RS_WIDTH * RS_HEIGHT);
            }
            int differ = 0;
            for (size_t p = 0; p < pictures[0].size(); ++p) differ += pictures[0][p] != pictures[1][p];
            EXPECT_EQ(differ, 0) << "state " << state << ", steps " << upto;
        }
    }
    // Under a clear texel the clear shows, beside a narrow quad too.
    RS_SetFastPaths(true);
    RS_SetVectors(true);
    RS_SetState(true, true);
    RS_Clear(0xFF336699u);
    const RsQuad both[] = {panel, narrow};
    RS_DrawQuads(&tex, both, 2);
    EXPECT_EQ(At(3, 100), 0xFF336699u);
    EXPECT_EQ(At(0, 200), 0xFF336699u);
    EXPECT_EQ(At(5, 0), 0xFF336699u);
    EXPECT_EQ(At(0, 102), texels[2 * RS_WIDTH]);
    // A clear with nothing drawn reads back as the clear everywhere.
    RS_Clear(0xFF010203u);
    std::vector<uint8_t> rgba(RS_WIDTH * RS_HEIGHT * 4);
    RS_CopyRGBA(rgba.data());
    EXPECT_EQ(rgba[0], 1);
    EXPECT_EQ(rgba[rgba.size() - 2], 3);
    EXPECT_EQ(rgba[rgba.size() - 1], 0xFF);
}

// The SIMD sampler gives the scalar one's pixels exactly: every weight,
// every alpha over every picture colour, tinted and not, scaled and turned.
TEST(Raster, VectorSamplesMatchScalarOnes) {
    std::vector<uint32_t> texels(61 * 29);
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<uint32_t>(i * 2654435761u ^ i >> 3);
    for (size_t i = 0; i < texels.size(); i += 3) texels[i] |= 0xFF000000u;
    const RsTexture tex{texels.data(), 61, 29};
    const RsQuad quads[] = {
        Rect(0, 0, 640, 480, -3, -2, 67, 33, 0xFFFFFFFFu),        // scaled up, clamped round it
        Rect(10, 20, 200, 150, 0.3f, 0.7f, 61, 29, 0xFFFFFFFFu),
        Rect(250, 20, 37, 11, 0.5f, 0.25f, 61, 29, 0xFFFFFFFFu),  // scaled down
        Rect(300, 40, 150, 90, 2, 1, 40, 20, 0xC0FF8040u),        // tinted
        Rect(460, 40, 150, 90, 2, 1, 40, 20, 0xFF10F0FFu),
        Rect(20, 200, 150, 90, 61, 0, -61, 29, 0x80FFFFFFu),      // texture mirrored, faint
        Turned(Rect(250, 200, 180, 120, 0, 0, 61, 29, 0xFFFFFFFFu), 0.3),
        Turned(Rect(450, 250, 150, 150, 5, 3, 20, 20, 0xE0C0FFA0u), -1.1),
        Rect(30, 400, 61, 29, 0, 0, 61, 29, 0xFFFFFFFFu),         // one for one
        Rect(100, 400, 57, 29, 2, 0, 57, 29, 0xC0FF8040u),        // one for one, tinted
    };
    for (int state = 0; state < 3; ++state) {
        // Scalar, four pixels at a time, eight where the machine can.
        std::vector<uint32_t> pictures[3];
        for (int vec = 0; vec < 3; ++vec) {
            RS_SetVectors(vec >= 1);
            RS_SetWideVectors(vec == 2);
            RS_SetState(state == 2, state >= 1);
            RS_Clear(0xFF336699u);
            // A picture of every colour to blend over.
            uint32_t *pixels = RS_Pixels();
            for (int p = 0; p < RS_WIDTH * RS_HEIGHT; ++p) pixels[p] = static_cast<uint32_t>(p * 2246822519u);
            RS_DrawQuads(&tex, quads, static_cast<int>(std::size(quads)));
            pictures[vec].assign(RS_Pixels(), RS_Pixels() + RS_WIDTH * RS_HEIGHT);
        }
        for (int vec = 1; vec < 3; ++vec) {
            int differ = 0, first = -1;
            for (size_t p = 0; p < pictures[0].size(); ++p)
                if (pictures[0][p] != pictures[vec][p] && differ++ == 0) first = static_cast<int>(p);
            EXPECT_EQ(differ, 0) << "state " << state << ", vectors " << vec << ", first at " << first % RS_WIDTH
                                 << "," << first / RS_WIDTH << std::hex << ": " << pictures[0][std::max(first, 0)]
                                 << " against " << pictures[vec][std::max(first, 0)];
        }
    }
    RS_SetVectors(true);
    RS_SetWideVectors(true);
}

// Blocks known to be opaque are copied without a look; the picture is the
// one drawn without that knowledge, for spans that start and end inside a
// block, a block with one clear texel (the first of a row too), a row whose
// last block is short, and runs of blocks across the words of bits.
TEST(Raster, KnownOpaqueBlocksDrawAsTheTexelsSay) {
    const int w = 16 * 5 + 7, h = 4;
    std::vector<uint32_t> texels(w * h);
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<uint32_t>(i * 2654435761u) | 0xFF000000u;
    texels[1 * w + 21] &= 0x00FFFFFFu;   // block 1 of row 1 is not opaque
    texels[2 * w + 70] = (texels[2 * w + 70] & 0xFFFFFFu) | 0x80000000u;
    texels[3 * w + w - 1] &= 0x00FFFFFFu;
    texels[3 * w + 2] &= 0x00FFFFFFu;
    std::vector<uint64_t> bits(RS_OpaqueWords(w) * h);
    RS_FindOpaque(texels.data(), w, h, bits.data());
    EXPECT_EQ(bits[0], 0x1Fu);   // five whole blocks; the short one never counts
    EXPECT_EQ(bits[1], 0x1Du);
    EXPECT_EQ(bits[2], 0x0Fu);
    EXPECT_EQ(bits[3], 0x1Eu);
    // A sheet of 90 blocks a row: runs that cross from one word of bits to
    // the next, all opaque (row 0), broken at the word's end and start (row 1).
    const int ww = 16 * 90;
    std::vector<uint32_t> wide(ww * 2);
    for (size_t i = 0; i < wide.size(); ++i) wide[i] = static_cast<uint32_t>(i * 2246822519u) | 0xFF000000u;
    wide[ww + 16 * 63 + 9] &= 0x00FFFFFFu;
    wide[ww + 16 * 64 + 1] &= 0x40FFFFFFu;
    std::vector<uint64_t> wideBits(RS_OpaqueWords(ww) * 2);
    RS_FindOpaque(wide.data(), ww, 2, wideBits.data());
    EXPECT_EQ(wideBits[RS_OpaqueWords(ww)], ~(uint64_t(1) << 63));
    EXPECT_EQ(wideBits[RS_OpaqueWords(ww) + 1], (uint64_t(1) << 26) - 2);
    const RsTexture plainWide{wide.data(), ww, 2}, knownWide{wide.data(), ww, 2, wideBits.data()};
    const RsQuad wideQuads[] = {
        Rect(0, 60, RS_WIDTH, 2, 16 * 40, 0, RS_WIDTH, 2, 0xFFFFFFFFu),   // blocks 40 .. 79
        Rect(0, 70, 300, 2, 16 * 63 + 5, 0, 300, 2, 0xFFFFFFFFu),
        Rect(0, 80, 600, 2, 16 * 20, 0, 600, 2, 0xFFFFFFFFu),             // up to block 57
    };
    const RsTexture plain{texels.data(), w, h}, known{texels.data(), w, h, bits.data()};
    const RsQuad quads[] = {
        Rect(0, 10, w, h, 0, 0, w, h, 0xFFFFFFFFu),
        Rect(100, 20, 60, h, 3, 0, 60, h, 0xFFFFFFFFu),      // from the middle of a block
        Rect(200, 30, 33, h, 16, 0, 33, h, 0xFFFFFFFFu),     // to the middle of one
        Rect(0, 40, RS_WIDTH, h, 0, 0, RS_WIDTH, h, 0xFFFFFFFFu),   // past the texture: clamped
    };
    for (int state = 0; state < 3; ++state) {
        std::vector<uint32_t> pictures[2];
        for (int k = 0; k < 2; ++k) {
            RS_SetState(state == 2, state >= 1);
            RS_Clear(0xFF336699u);
            RS_DrawQuads(k ? &known : &plain, quads, static_cast<int>(std::size(quads)));
            RS_DrawQuads(k ? &knownWide : &plainWide, wideQuads, static_cast<int>(std::size(wideQuads)));
            pictures[k].assign(RS_Pixels(), RS_Pixels() + RS_WIDTH * RS_HEIGHT);
        }
        EXPECT_TRUE(pictures[0] == pictures[1]) << "state " << state;
        EXPECT_EQ(pictures[1][11 * RS_WIDTH + 21], state ? 0xFF336699u : texels[w + 21]);
    }
}

TEST(Raster, InputNoGameGivesDrawsNothingAndNeverStraysOutside) {
    Fixture f;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const RsQuad bad[] = {
        Rect(nan, 10, 10, 10, 0, 0, 4, 4, 0xFFFFFFFFu),
        Rect(10, 10, inf, 10, 0, 0, 4, 4, 0xFFFFFFFFu),
        Rect(-1e30f, -1e30f, 2e30f, 2e30f, 0, 0, 4, 4, 0xFFFFFFFFu),
    };
    RS_DrawQuads(&f.tex, bad, 3);
    // Texture coordinates out of all range only clamp.
    const RsQuad wild[] = {Rect(20, 20, 4, 4, nan, 0, 4, 4, 0xFFFFFFFFu),
                           Rect(30, 20, 4, 4, 1e30f, -1e30f, inf, 4, 0xFFFFFFFFu)};
    RS_DrawQuads(&f.tex, wild, 2);
    const RsTexture empty{nullptr, 4, 4}, zero{f.texels.data(), 0, 7};
    const RsQuad plain = Rect(40, 20, 2, 2, 0, 0, 1, 1, 0xFF445566u);
    RS_DrawQuads(&empty, &plain, 1);   // a texture without pixels: the tint
    EXPECT_EQ(At(40, 20), 0xFF445566u);
    RS_DrawQuads(&zero, &plain, 1);
    RS_DrawQuads(&f.tex, nullptr, 5);
    RS_DrawQuads(&f.tex, &plain, -1);
    int touched = 0;
    for (int p = 0; p < RS_WIDTH * RS_HEIGHT; ++p) touched += RS_Pixels()[p] != BLACK;
    EXPECT_EQ(touched, 4 + 16 + 16);   // the plain quad and the two clamped ones
}

TEST(Raster, ScaledIntoTheWindow) {
    Fixture f;
    RS_Pixels()[0] = 0xFF102030u;
    RS_Pixels()[1] = 0xFFFFFFFFu;
    RS_Pixels()[RS_WIDTH * RS_HEIGHT - 1] = 0x00ABCDEFu;   // alpha never shows
    std::vector<uint32_t> out(1280 * 960 + 8, 0x12345678u);
    RS_Scale(out.data(), 1280 * 4, 1280, 960, RS_NEAREST);
    EXPECT_EQ(out[0], 0xFF102030u);
    EXPECT_EQ(out[1], 0xFF102030u);
    EXPECT_EQ(out[1280], 0xFF102030u);
    EXPECT_EQ(out[1281], 0xFF102030u);
    EXPECT_EQ(out[2], 0xFFFFFFFFu);
    EXPECT_EQ(out[1280 * 960 - 1], 0xFFABCDEFu);
    EXPECT_EQ(out[1280 * 960], 0x12345678u);   // nothing past the rectangle
    // Bilinear at 1.5: the window pixel between picture pixels 0 and 1 mixes
    // them; the corner keeps the picture's corner.
    std::vector<uint32_t> smooth(960 * 720, 0);
    RS_Scale(smooth.data(), 960 * 4, 960, 720, RS_BILINEAR);
    EXPECT_EQ(smooth[0], 0xFF102030u);
    const uint32_t between = smooth[1];
    EXPECT_GT(Channel(between, 2), 0x10);
    EXPECT_LT(Channel(between, 2), 0xFF);
}

}  // namespace
