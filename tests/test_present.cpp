// The software renderer's present: a window that already shows the last
// picture gets only what changed, and ends up exactly as if the whole
// picture had been scaled into it again.
#include "platform/soft/raster.h"
#include "platform/render.h"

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
    bool smooth;
};

// Every size the window takes: 1:1, whole scales, and smooth ones in between.
const Case CASES[] = {{640, 480, false}, {1280, 960, false}, {1920, 1440, false},
                      {960, 720, true},  {1000, 750, true},  {701, 526, true}};

TEST(Present, ChangedPartsEndAsAWholeScale) {
    for (const Case &c : CASES) {
        SCOPED_TRACE(::testing::Message() << c.w << " x " << c.h << (c.smooth ? " smooth" : ""));
        FillPicture(1);
        Window win(c.w, c.h);
        RS_Scale(win.Dst(), win.Pitch(), c.w, c.h, c.smooth);
        std::vector<uint32_t> shown(RS_Pixels(), RS_Pixels() + RS_WIDTH * RS_HEIGHT);
        std::vector<WindowPart> parts;

        // Unchanged: nothing is written.
        SWR_ScaleChanged(shown, win.Dst(), win.Pitch(), c.w, c.h, c.smooth, parts);
        EXPECT_TRUE(parts.empty());

        // Single pixels at the corners, at tile seams and inside, and a block.
        uint32_t *p = RS_Pixels();
        const int spots[][2] = {{0, 0},     {639, 0},   {0, 479},  {639, 479}, {15, 15},
                                {16, 16},   {317, 203}, {320, 240}, {47, 400}, {600, 31}};
        for (const auto &s : spots) p[s[1] * RS_WIDTH + s[0]] ^= 0x00FFFFFFu;
        for (int y = 100; y < 180; ++y)
            for (int x = 130; x < 260; ++x) p[y * RS_WIDTH + x] = 0xFF00FF00u;
        SWR_ScaleChanged(shown, win.Dst(), win.Pitch(), c.w, c.h, c.smooth, parts);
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
        RS_Scale(whole.Dst(), whole.Pitch(), c.w, c.h, c.smooth);
        ASSERT_EQ(win.words, whole.words);   // guards included: nothing outside written
        EXPECT_TRUE(std::equal(shown.begin(), shown.end(), RS_Pixels()));

        // The whole picture new: still the same as a whole scale.
        FillPicture(2);
        SWR_ScaleChanged(shown, win.Dst(), win.Pitch(), c.w, c.h, c.smooth, parts);
        RS_Scale(whole.Dst(), whole.Pitch(), c.w, c.h, c.smooth);
        ASSERT_EQ(win.words, whole.words);
    }
}

}  // namespace
