// The software renderer's present: a window that already shows the last
// picture gets only what changed, and ends up exactly as if the whole
// picture had been scaled into it again.
#include "platform/soft/raster.h"
#include "platform/soft/render_soft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr uint32_t GUARD = 0x12345678u;

uint32_t Noise(uint32_t &seed) {
    seed = seed * 1664525u + 1013904223u;
    return seed;
}

void FillPicture(uint32_t seed) {
    uint32_t *p = RS_Pixels();
    for (int i = 0; i < RS_WIDTH * RS_HEIGHT; ++i) p[i] = Noise(seed) | 0xFF000000u;
}

// A window buffer with a margin of guard words around the picture's place.
struct Window {
    int w, h, pitchWords;
    std::vector<uint32_t> words;
    Window(int w_, int h_) : w(w_), h(h_), pitchWords(w_ + 6), words((h_ + 4) * (w_ + 6), GUARD) {}
    uint32_t *Dst() { return &words[2 * pitchWords + 3]; }
    int Pitch() const { return pitchWords * 4; }
};

struct Case {
    int w, h;
    RsFilter filter;
};

// Every size the window takes: 1:1, whole scales, and sharp or bilinear
// ones in between; and below 1:1 (sharp is bilinear there).
const Case CASES[] = {{640, 480, RS_NEAREST},   {1280, 960, RS_NEAREST}, {1920, 1440, RS_NEAREST},
                      {960, 720, RS_SHARP},     {1000, 750, RS_SHARP},   {701, 526, RS_SHARP},
                      {1440, 1080, RS_SHARP},   {960, 720, RS_BILINEAR}, {1000, 750, RS_BILINEAR},
                      {701, 526, RS_BILINEAR}, {600, 450, RS_SHARP}};

TEST(Present, ChangedPartsEndAsAWholeScale) {
    for (const Case &c : CASES) {
        SCOPED_TRACE(::testing::Message() << c.w << " x " << c.h << " filter " << c.filter);
        FillPicture(1);
        Window win(c.w, c.h);
        RS_Scale(win.Dst(), win.Pitch(), c.w, c.h, c.filter);
        std::vector<uint32_t> shown(RS_Pixels(), RS_Pixels() + RS_WIDTH * RS_HEIGHT);
        std::vector<WindowPart> parts;

        // Unchanged: nothing is written.
        SWR_ScaleChanged(shown, win.Dst(), win.Pitch(), c.w, c.h, c.filter, parts);
        EXPECT_TRUE(parts.empty());

        // Single pixels at the corners, at tile seams and inside, and a block.
        uint32_t *p = RS_Pixels();
        const int spots[][2] = {{0, 0},     {639, 0},   {0, 479},  {639, 479}, {15, 15},
                                {16, 16},   {317, 203}, {320, 240}, {47, 400}, {600, 31}};
        for (const auto &s : spots) p[s[1] * RS_WIDTH + s[0]] ^= 0x00FFFFFFu;
        for (int y = 100; y < 180; ++y)
            for (int x = 130; x < 260; ++x) p[y * RS_WIDTH + x] = 0xFF00FF00u;
        SWR_ScaleChanged(shown, win.Dst(), win.Pitch(), c.w, c.h, c.filter, parts);
        EXPECT_FALSE(parts.empty());
        long covered = 0;
        for (const WindowPart &part : parts) {
            EXPECT_GE(part.x, 0);
            EXPECT_GE(part.y, 0);
            EXPECT_LE(part.x + part.w, c.w);
            EXPECT_LE(part.y + part.h, c.h);
            covered += static_cast<long>(part.w) * part.h;
        }
        EXPECT_LT(covered, static_cast<long>(c.w) * c.h / 4) << "far more than what changed";

        Window whole(c.w, c.h);
        RS_Scale(whole.Dst(), whole.Pitch(), c.w, c.h, c.filter);
        ASSERT_EQ(win.words, whole.words);   // guards included: nothing outside written
        EXPECT_TRUE(std::equal(shown.begin(), shown.end(), RS_Pixels()));

        // The whole picture new: still the same as a whole scale.
        FillPicture(2);
        SWR_ScaleChanged(shown, win.Dst(), win.Pitch(), c.w, c.h, c.filter, parts);
        RS_Scale(whole.Dst(), whole.Pitch(), c.w, c.h, c.filter);
        ASSERT_EQ(win.words, whole.words);
    }
}

// The sharp filter is a box filter: each window pixel is the mean of the
// picture it covers.  Where its footprint lies inside one picture pixel it
// has that pixel's colour exactly; where two (or four) meet it mixes them
// by the share of the footprint each covers, to within the rounding.
TEST(Present, SharpIsFlatBlocksMixedOnlyWhereTwoMeet) {
    const int sizes[][2] = {{1440, 1080}, {2880, 2160}, {1000, 750}, {800, 600}, {701, 526}};
    for (const auto &size : sizes) {
        const int w = size[0], h = size[1];
        SCOPED_TRACE(::testing::Message() << w << " x " << h);
        FillPicture(7);
        const uint32_t *pic = RS_Pixels();
        Window win(w, h);
        RS_Scale(win.Dst(), win.Pitch(), w, h, RS_SHARP);
        // The picture pixels window pixel i covers along one axis, and how
        // much of it each: [first, last], share of each.
        const auto cover = [](int i, int size, int source, int &first, int &last, double share[2]) {
            const int64_t lo = static_cast<int64_t>(i) * source, hi = lo + source;   // in 1 / size
            first = static_cast<int>(lo / size);
            last = static_cast<int>((hi - 1) / size);
            if (first == last) {
                share[0] = 1, share[1] = 0;
                return;
            }
            share[0] = static_cast<double>(static_cast<int64_t>(last) * size - lo) / source;
            share[1] = 1 - share[0];
        };
        long pure = 0, mixed = 0, wrong = 0;
        for (int y = 0; y < h && wrong < 5; ++y) {
            int y0, y1;
            double sy[2];
            cover(y, h, RS_HEIGHT, y0, y1, sy);
            ASSERT_LE(y1 - y0, 1);
            const uint32_t *out = win.Dst() + static_cast<long>(y) * win.pitchWords;
            for (int x = 0; x < w; ++x) {
                int x0, x1;
                double sx[2];
                cover(x, w, RS_WIDTH, x0, x1, sx);
                ASSERT_LE(x1 - x0, 1);
                const uint32_t got = out[x];
                if (x0 == x1 && y0 == y1) {
                    ++pure;
                    if (got != (pic[y0 * RS_WIDTH + x0] | 0xFF000000u)) {
                        ADD_FAILURE() << "window pixel " << x << ", " << y << " is " << std::hex << got
                                      << ", not its picture pixel's " << pic[y0 * RS_WIDTH + x0];
                        ++wrong;
                    }
                    continue;
                }
                ++mixed;
                EXPECT_EQ(got >> 24, 0xFFu);
                for (int k = 0; k < 3; ++k) {
                    double want = 0;
                    for (int j = 0; j <= y1 - y0; ++j)
                        for (int i = 0; i <= x1 - x0; ++i)
                            want += sy[j] * sx[i] * ((pic[(y0 + j) * RS_WIDTH + x0 + i] >> (8 * k)) & 0xFF);
                    const double g = (got >> (8 * k)) & 0xFF;
                    // Weights of 1/256 and a rounding along each axis.
                    if (g < want - 2 || g > want + 2) {
                        ADD_FAILURE() << "window pixel " << x << ", " << y << " channel " << k << " is " << g
                                      << ", its footprint's mean " << want;
                        ++wrong;
                    }
                }
            }
        }
        EXPECT_GT(pure, 0);
        EXPECT_GT(mixed, 0);
        // Nothing outside the rectangle.
        for (int x = 0; x < win.pitchWords; ++x) EXPECT_EQ(win.words[x], GUARD);
    }
}

}  // namespace
