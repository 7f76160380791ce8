// The effects of the round: combo banners with their entrances and exits,
// the battle burst, the result plate.
#include "test_draw_support.h"

using namespace draw_test;

namespace {

class Effects : public DrawTest {};

struct At2 { float x, y; };

}  // namespace

// One banner per side: where it is and how opaque, frame by frame.
TEST_F(Effects, BannerPaths) {
    struct Case { int8_t n; int s, t; float x, y; int alpha; };   // alpha -1: none
    const Case cases[] = {
        // flush: circles in four jumps, hides, fades out at rest
        {1, 0, 64, 192, 221, 192}, {1, 0, 57, 192, 221, 24}, {1, 0, 56, 167, 246, 192},
        {1, 0, 48, 192, 271, 192}, {1, 0, 40, 217, 246, 192}, {1, 0, 33, 217, 246, 24},
        {1, 0, 32, 0, 0, -1},      {1, 0, 17, 0, 0, -1},      {1, 0, 16, 192, 246, 255},
        {1, 0, 1, 192, 246, 15},   {1, 1, 64, 192, 169, 192}, {1, 1, 56, 167, 194, 192},
        // straight: in from the left, out to the right
        {2, 0, 64, -256, 246, 255}, {2, 0, 49, 164, 246, 255}, {2, 0, 48, 192, 246, 255},
        {2, 0, 17, 192, 246, 255},  {2, 0, 16, 220, 246, 255}, {2, 0, 1, 640, 246, 255},
        {2, 1, 64, -256, 194, 255},
        // full house: up from the bottom edge, out at the top
        {3, 0, 64, 192, 480, 255}, {3, 0, 49, 192, 260, 255}, {3, 0, 30, 192, 246, 255},
        {3, 0, 16, 192, 227, 255}, {3, 0, 8, 192, 79, 255},   {3, 0, 2, 192, -31, 255},
        {3, 0, 1, 192, -50, 255},  {3, 1, 64, 192, 480, 255}, {3, 1, 49, 192, 211, 255},
        {3, 1, 16, 192, 178, 255}, {3, 1, 8, 192, 56, 255},   {3, 1, 2, 192, -34, 255},
        {3, 1, 1, 192, -50, 255},
        // four of a kind: at rest, then fades out
        {4, 0, 48, 192, 246, 255}, {4, 0, 16, 192, 246, 255}, {4, 1, 8, 192, 194, 127},
        {4, 0, 1, 192, 246, 15},
        // straight flush: fades in at rest
        {5, 0, 64, 192, 246, 15},  {5, 0, 57, 192, 246, 127}, {5, 1, 49, 192, 194, 255},
        {5, 0, 17, 192, 246, 255},
    };
    MatchPhase = 3;
    for (const Case &c : cases) {
        Counts[c.s] = c.n;
        Counts[1 - c.s] = 0;
        SceneTimer = static_cast<int8_t>(c.t);
        const Quads b = InBatch(Draw(), comboBatch);
        if (c.alpha < 0) {
            EXPECT_EQ(b.size(), 0u) << "combo " << int(c.n) << " t " << c.t;
            continue;
        }
        ASSERT_EQ(b.size(), 1u) << "combo " << int(c.n) << " t " << c.t;
        EXPECT_TRUE(Is(b[0].d, c.x, c.y, 256, 50))
            << "combo " << int(c.n) << " side " << c.s << " t " << c.t << ": " << b[0].d.x << ", "
            << b[0].d.y;
        EXPECT_TRUE(Is(b[0].s, 0, 50 * (5 - c.n), 256, 50));
        EXPECT_EQ(AlphaOf(b[0]), c.alpha) << "combo " << int(c.n) << " t " << c.t;
        EXPECT_EQ(b[0].kind, 0);
    }
}

// Four copies at half alpha, in the order left, below, right, above (or,
// leaving, to the left, down, to the right, up).
TEST_F(Effects, FourCopyBanners) {
    struct Case { int8_t n; int s, t; At2 at[4]; };
    const Case cases[] = {
        {4, 0, 64, {{-256, 246}, {192, 480}, {640, 246}, {192, -50}}},
        {4, 0, 49, {{164, 246}, {192, 260}, {220, 246}, {192, 227}}},
        {4, 1, 56, {{-32, 194}, {192, 337}, {416, 194}, {192, 72}}},
        {5, 0, 16, {{164, 246}, {192, 260}, {220, 246}, {192, 227}}},
        {5, 1, 1, {{-256, 194}, {192, 480}, {640, 194}, {192, -50}}},
    };
    MatchPhase = 3;
    for (const Case &c : cases) {
        Counts[c.s] = c.n;
        Counts[1 - c.s] = 0;
        SceneTimer = static_cast<int8_t>(c.t);
        const Quads b = InBatch(Draw(), comboBatch);
        ASSERT_EQ(b.size(), 4u) << "combo " << int(c.n) << " t " << c.t;
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(Is(b[i].d, c.at[i].x, c.at[i].y, 256, 50))
                << "combo " << int(c.n) << " t " << c.t << " copy " << i << ": " << b[i].d.x
                << ", " << b[i].d.y;
            EXPECT_EQ(AlphaOf(b[i]), 128);
        }
    }
}

// Two four-copy banners in one frame: ComboSprite keeps six quads, so the
// computer's last two copies are lost.
TEST_F(Effects, TwoFourCopyBannersOverflowTheComboBatch) {
    struct Case { int8_t n; int t; At2 kept[2]; };
    const Case cases[] = {
        {COMBO_FOUR, 64, {{-256, 194}, {192, 480}}},
        {COMBO_STRAIGHT_FLUSH, 16, {{164, 194}, {192, 211}}},
    };
    MatchPhase = 3;
    for (const Case &c : cases) {
        Counts[0] = Counts[1] = c.n;
        SceneTimer = static_cast<int8_t>(c.t);
        const Quads b = InBatch(Draw(), comboBatch);
        ASSERT_EQ(b.size(), 6u);
        for (int i = 0; i < 4; ++i)     // the player's four come first
            EXPECT_TRUE(b[i].d.y == 246 || b[i].d.x == 192) << i;
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE(Is(b[4 + i].d, c.kept[i].x, c.kept[i].y, 256, 50))
                << "t " << c.t << " copy " << i << ": " << b[4 + i].d.x << ", " << b[4 + i].d.y;
    }
}

TEST_F(Effects, BurstOverTheBeatenCard) {
    struct Case { int8_t c0, c1; int t; float x, y, w, h; int alpha; float u; };
    const Case cases[] = {
        {11, 0, 24, 135, 126, 47, 65, 240, 98},       // first frame, column 0
        {0, 15, 72, 295, 286, 47, 65, 240, 290},      // a two over a joker, column 2
        {13, 0, 97, 412, 68, 132, 180, 10, 194},      // last frame, column 4
        {0, 12, 25, 172, 228, 132, 180, 10, 146},
        {14, 0, 36, 193, 96, 91, 125, 120, 242},
    };
    DealtRows();
    MatchPhase = 4;
    for (const Case &c : cases) {
        Counts[0] = c.c0;
        Counts[1] = c.c1;
        SceneTimer = static_cast<int8_t>(c.t);
        const Quads table = InBatch(Draw(), tableBatch);
        ASSERT_FALSE(table.empty());
        const QuadRecord &b = table.back();       // over the rows
        EXPECT_TRUE(Is(b.d, c.x, c.y, c.w, c.h))
            << "t " << c.t << ": " << b.d.x << ", " << b.d.y << ", " << b.d.w << ", " << b.d.h;
        EXPECT_TRUE(Is(b.s, c.u, 322, 44, 60)) << c.t;
        EXPECT_EQ(AlphaOf(b), c.alpha) << c.t;
        EXPECT_EQ(b.kind, 0);
    }
}

// The round of plain battles: a suit win in column 0 and a two over the
// joker in column 2 show bursts for their 24 frames; the tie and the wins
// by rank show none.
TEST_F(Effects, BurstsOfAWholeBattle) {
    const int8_t player[ROW_SIZE] = {1, 26, 53, 33, 41};
    const int8_t computer[ROW_SIZE] = {18, 52, 2, 7, 51};
    for (int j = 0; j < ROW_SIZE; ++j) {
        Rows[0][j] = player[j];
        Rows[1][j] = computer[j];
    }
    MatchPhase = 4;
    SceneTimer = 0;
    int frames11 = 0, frames15 = 0, other = 0, firstY11 = 0, firstY15 = 0;
    for (int f = 0; f < 200 && MatchPhase == 4; ++f) {
        for (const QuadRecord &q : Step()) {
            if (q.s.y != 322) continue;
            if (q.s.x == 98) {
                if (frames11++ == 0) firstY11 = static_cast<int>(q.d.y);
            } else if (q.s.x == 290) {
                if (frames15++ == 0) firstY15 = static_cast<int>(q.d.y);
            } else {
                ++other;
            }
        }
    }
    EXPECT_EQ(MatchPhase, 5);
    EXPECT_EQ(frames11, 24);
    EXPECT_EQ(frames15, 24);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(firstY11, 126);      // on the computer's row
    EXPECT_EQ(firstY15, 286);      // on the player's row
}

TEST_F(Effects, NoBurstWithoutASuitOrJokerWin) {
    struct Case { int8_t c0, c1; int t; };
    const Case cases[] = {{10, 0, 24}, {0, 10, 40}, {10, 10, 30}, {0, 0, 0}, {0, 0, -10}};
    DealtRows();
    MatchPhase = 4;
    for (const Case &c : cases) {
        Counts[0] = c.c0;
        Counts[1] = c.c1;
        SceneTimer = static_cast<int8_t>(c.t);
        for (const QuadRecord &q : Draw()) EXPECT_NE(q.s.y, 322) << c.t;
    }
}

TEST_F(Effects, ResultPlate) {
    struct Copy { float x; int alpha; };
    struct Case { int8_t c0, c1; int t; float u; std::vector<Copy> copies; };
    const Case cases[] = {
        {5, 0, 64, 0, {{256, 0}}},       {5, 0, 57, 0, {{256, 112}}},
        {5, 0, 49, 0, {{256, 240}}},     {5, 0, 48, 0, {{256, 255}}},
        {1, 2, 17, 128, {{256, 255}}},   {3, 3, 16, 256, {{256, 128}, {256, 128}}},
        {0, 5, 8, 128, {{64, 128}, {448, 128}}},
        {3, 3, 1, 256, {{-104, 128}, {616, 128}}},
    };
    MatchPhase = 5;
    for (const Case &c : cases) {
        Counts[0] = c.c0;
        Counts[1] = c.c1;
        SceneTimer = static_cast<int8_t>(c.t);
        const Quads table = InBatch(Draw(), tableBatch);
        Quads plates;
        for (const QuadRecord &q : table)
            if (q.d.y == 208) plates.push_back(q);
        ASSERT_EQ(plates.size(), c.copies.size()) << c.t;
        for (size_t i = 0; i < plates.size(); ++i) {
            EXPECT_TRUE(Is(plates[i].d, c.copies[i].x, 208, 128, 64)) << c.t;
            EXPECT_TRUE(Is(plates[i].s, c.u, 384, 128, 64)) << c.t;
            EXPECT_EQ(AlphaOf(plates[i]), c.copies[i].alpha) << c.t;
        }
        // The plate lies over everything of the table.
        EXPECT_EQ(table.back().d.y, 208);
    }
}
