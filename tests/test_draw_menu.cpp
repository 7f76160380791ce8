// The score display and the command menu: the three-cell numbers, the
// results plates, the menu's fades through its countdowns, the clearing of
// the records, the fade out of the match with its music, and the order that
// decides what a full batch drops.
#include "test_draw_support.h"

using namespace draw_test;

namespace {

class Menu : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        MatchPhase = 1;
    }

    // Quads of the command menu on TableSprite: from the shade on.
    Quads MenuQuads(const Quads &qs) const {
        Quads out;
        bool in = false;
        for (const QuadRecord &q : qs) {
            if (q.batch != tableBatch) continue;
            in = in || Is(q.s, 171, 510, 1, 1);
            if (in) out.push_back(q);
        }
        return out;
    }
};

struct Cell { float dx; int digit; };

std::vector<Cell> Cells(const Quads &qs, float x0) {
    std::vector<Cell> out;
    for (const QuadRecord &q : qs) out.push_back({q.d.x - x0, static_cast<int>(q.s.x - 210) / 20});
    return out;
}

bool operator==(const Cell &a, const Cell &b) { return a.dx == b.dx && a.digit == b.digit; }

// Menu buttons: at y 392; answers: at y 436.
std::vector<int> AlphasAtY(const Quads &qs, float y) {
    std::vector<int> out;
    for (const QuadRecord &q : qs)
        if (q.d.y == y) out.push_back(AlphaOf(q));
    return out;
}

}  // namespace

TEST_F(Menu, NumbersStandRightAligned) {
    struct Case { int16_t value; std::vector<Cell> cells; };
    const Case cases[] = {
        {0, {{40, 0}}},
        {-5, {{40, 0}}},
        {7, {{40, 7}}},
        {10, {{20, 1}, {40, 0}}},
        {99, {{20, 9}, {40, 9}}},
        {100, {{0, 1}, {20, 0}, {40, 0}}},
        {105, {{0, 1}, {20, 0}, {40, 5}}},
        {999, {{0, 9}, {20, 9}, {40, 9}}},
        {1000, {{0, 9}, {20, 9}, {40, 9}}},
        {32767, {{0, 9}, {20, 9}, {40, 9}}},
    };
    for (const Case &c : cases) {
        NewFrame();
        DrawNumber(c.value, 300, 50, 200);
        const Quads qs = TestQuads();
        EXPECT_TRUE(Cells(qs, 300) == c.cells) << c.value;
        for (const QuadRecord &q : qs) {
            EXPECT_EQ(q.batch, tableBatch);
            EXPECT_EQ(q.d.y, 50);
            EXPECT_EQ(q.d.w, 20);
            EXPECT_EQ(q.d.h, 36);
            EXPECT_TRUE(Is(q.s, q.s.x, 476, 20, 36));
            EXPECT_EQ(q.argb, Alpha(200));
        }
    }
}

// Wins at the left, losses at the right, draws nowhere.
TEST_F(Menu, ResultsPlatesOfTheMatch) {
    MatchPhase = 0;
    MatchResults[0] = 0;
    MatchResults[1] = 12;
    MatchResults[2] = 9;
    const Quads qs = Draw();
    ASSERT_EQ(qs.size(), 5u);
    EXPECT_TRUE(Is(qs[0].d, 16, 192, 96, 48));
    EXPECT_TRUE(Is(qs[0].s, 0, 384, 128, 64));
    EXPECT_TRUE(Is(qs[1].d, 74, 240, 20, 36));
    EXPECT_EQ(qs[1].s.x, 210);
    EXPECT_TRUE(Is(qs[2].d, 528, 192, 96, 48));
    EXPECT_TRUE(Is(qs[2].s, 128, 384, 128, 64));
    EXPECT_TRUE(Is(qs[3].d, 566, 240, 20, 36));
    EXPECT_EQ(qs[3].s.x, 230);
    EXPECT_TRUE(Is(qs[4].d, 586, 240, 20, 36));
    EXPECT_EQ(qs[4].s.x, 250);
    for (const QuadRecord &q : qs) EXPECT_EQ(q.argb, OPAQUE);
}

// Opened with the wheel: in its first frame everything of the menu is
// there at alpha 0; it fades in over 16 frames.
TEST_F(Menu, OpeningFadesEverythingIn) {
    MouseState.wheel = 120;
    PrevWheel = 0;
    Quads qs = Step();
    ASSERT_EQ(TurnMode, TURN_MENU);
    ASSERT_EQ(SceneTimer, 16);
    PrevWheel = MouseState.wheel;
    Quads menu = MenuQuads(qs);
    const Quads banners = InBatch(qs, comboBatch);
    // Shade, 3 buttons, 3 plates with a 0 each, a 0 for each combo.
    ASSERT_EQ(menu.size(), 15u);
    ASSERT_EQ(banners.size(), 5u);
    EXPECT_TRUE(Is(menu[0].d, 0, 0, 640, 480));
    for (const QuadRecord &q : menu) EXPECT_EQ(AlphaOf(q), 0);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(AlphaOf(banners[k]), 0);
        EXPECT_TRUE(Is(banners[k].s, 0, 50.0f * k, 256, 50));
        EXPECT_TRUE(Is(banners[k].d, 136, 144.0f + 50 * k, 192, 37.5f));
    }
    // Per i: the button, the plate of total i, its number.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(Is(menu[1 + 3 * i].d, 160.0f + 120 * i, 392, 80, 28));
        EXPECT_TRUE(Is(menu[1 + 3 * i].s, 170.0f + 80 * i, 448, 80, 28));
        EXPECT_TRUE(Is(menu[2 + 3 * i].d, 144.0f + 128 * i, 32, 96, 48));
        EXPECT_TRUE(Is(menu[2 + 3 * i].s, 128.0f * i, 384, 128, 64));
        EXPECT_TRUE(Is(menu[3 + 3 * i].d, 202.0f + 128 * i, 80, 20, 36));
    }

    struct Key { int t, shade, f, button; };
    const Key keys[] = {{15, 10, 16, 10}, {8, 80, 128, 80}, {1, 150, 240, 150}, {0, 160, 255, 160}};
    const Key *key = keys;
    for (int frame = 0; frame < 16; ++frame) {
        qs = Step();
        if (SceneTimer != key->t) continue;
        menu = MenuQuads(qs);
        EXPECT_EQ(AlphaOf(menu[0]), key->shade) << key->t;
        EXPECT_EQ(AlphaOf(menu[1]), key->button) << key->t;
        EXPECT_EQ(AlphaOf(menu[2]), key->f) << key->t;
        EXPECT_EQ(AlphaOf(InBatch(qs, comboBatch)[0]), key->f) << key->t;
        ++key;
    }
    EXPECT_EQ(key, std::end(keys));
}

// The look of the menu through its countdowns: shade, the menu alpha F on
// the plates, the three buttons and the answers shown, left to right.
TEST_F(Menu, FadesThroughTheCountdowns) {
    struct Case {
        const char *what;
        int8_t mode;
        int t, px, py;
        int shade, f;
        std::vector<int> buttons, answers;
    };
    const Case cases[] = {
        {"idle", 1, 0, -100, -100, 160, 255, {160, 160, 160}, {}},
        {"idle, on button 1", 1, 0, 300, 400, 160, 255, {160, 255, 160}, {}},
        {"idle, on the edge of button 0", 1, 0, 160, 400, 160, 255, {160, 160, 160}, {}},
        {"idle, on button 0 during a countdown", 1, 20, 200, 400, 40, 64, {40, 40, 40}, {}},
        {"confirmation opening", 2, 40, -100, -100, 160, 255, {255, 159, 159}, {0, 0}},
        {"confirmation opened", 2, 33, -100, -100, 160, 255, {255, 159, 159}, {140, 140}},
        {"switching to clear", 3, 48, -100, -100, 160, 255, {159, 255, 159}, {160, 160, 0, 0}},
        {"switching to title", 2, 41, -100, -100, 160, 255, {255, 159, 159}, {140, 140, 20, 20}},
        {"no", 2, 56, 170, 450, 160, 255, {255, 159, 159}, {160, 160}},
        {"no, last frame", 2, 49, -100, -100, 160, 255, {171, 159, 159}, {20, 20}},
        {"open, on yes", 2, 0, 170, 450, 160, 255, {255, 160, 160}, {255, 160}},
        {"open, on its own button", 3, 0, 320, 400, 160, 255, {160, 255, 160}, {160, 160}},
        {"closing with an answer lit", 2, 20, 230, 450, 40, 64, {40, 40, 40}, {40, 255}},
        {"closing, first frame", 2, 32, -100, -100, 160, 255, {159, 159, 159}, {159, 159}},
        {"closing", 1, 31, -100, -100, 150, 240, {150, 150, 150}, {}},
        {"closing, last frame", 1, 17, -100, -100, 10, 16, {10, 10, 10}, {}},
        {"clearing", 3, 70, -100, -100, 160, 255, {159, 255, 159}, {159, 159}},
        {"clearing, on yes", 3, 70, 290, 450, 160, 255, {159, 255, 159}, {255, 159}},
        {"leaving", 2, 100, 230, 450, 160, 255, {255, 159, 159}, {159, 255}},
    };
    for (const Case &c : cases) {
        TurnMode = c.mode;
        SceneTimer = static_cast<int8_t>(c.t);
        MouseState.x = c.px;
        MouseState.y = c.py;
        const Quads menu = MenuQuads(Draw());
        ASSERT_FALSE(menu.empty()) << c.what;
        EXPECT_EQ(AlphaOf(menu[0]), c.shade) << c.what;
        EXPECT_EQ(AlphasAtY(menu, 392), c.buttons) << c.what;
        EXPECT_EQ(AlphasAtY(menu, 436), c.answers) << c.what;
        EXPECT_EQ(AlphasAtY(menu, 32), std::vector<int>(3, c.f)) << c.what;
    }

    // The answers stand under their own button, yes then no.
    TurnMode = TURN_CONFIRM_CLEAR;
    SceneTimer = 0;
    Quads answers;
    for (const QuadRecord &q : MenuQuads(Draw()))
        if (q.d.y == 436) answers.push_back(q);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_TRUE(Is(answers[0].d, 270, 436, 40, 28));
    EXPECT_TRUE(Is(answers[0].s, 432, 320, 40, 28));
    EXPECT_TRUE(Is(answers[1].d, 330, 436, 40, 28));
    EXPECT_TRUE(Is(answers[1].s, 472, 320, 40, 28));
}

// Yes on clear records: the old numbers fade out while zeros fade in over
// them, then plain opaque zeros; the match's own results stay.
TEST_F(Menu, ClearingTheRecords) {
    TurnMode = TURN_CONFIRM_CLEAR;
    SceneTimer = 81;
    const int16_t totals[3] = {12, 3, 0};
    const int16_t combos[5] = {1, 0, 0, 0, 250};
    for (int i = 0; i < 3; ++i) TotalResults[i] = totals[i];
    for (int i = 0; i < 5; ++i) ComboRecord[i] = combos[i];
    MatchResults[0] = 4;
    MatchResults[1] = 2;
    MatchResults[2] = 1;

    // The last cell of every record: (x, y) of the ones digit.
    std::vector<std::pair<float, float>> cells;
    for (int i = 0; i < 3; ++i) cells.push_back({202.0f + 128 * i, 80});
    for (int k = 0; k < 5; ++k) cells.push_back({458, 140.0f + 50 * k});

    // The old number fades out by 16 a frame as the zero fades in: worked
    // out by hand at a few frames, and the two add up to 255 at every one.
    const struct {
        int t, old, zero;
    } worked[] = {{80, 255, 0}, {79, 239, 16}, {72, 127, 128}, {65, 15, 240}};
    for (int t = 80; t >= 65; --t) {
        const Quads qs = Step();
        ASSERT_EQ(SceneTimer, t);
        for (const auto &[x, y] : cells) {
            const Quads at = At(qs, x, y);
            ASSERT_EQ(at.size(), 2u) << t << " at " << x << ", " << y;
            EXPECT_EQ(AlphaOf(at[0]) + AlphaOf(at[1]), 255) << t;   // the old number, the zero to come
            EXPECT_EQ(at[1].s.x, 210);
            for (const auto &w : worked) {
                if (w.t != t) continue;
                EXPECT_EQ(AlphaOf(at[0]), w.old) << t;
                EXPECT_EQ(AlphaOf(at[1]), w.zero) << t;
            }
        }
        // The tens of 12 and the hundreds of 250 fade with their numbers.
        const int old = AlphaOf(At(qs, 202, 80).at(0));
        EXPECT_EQ(AlphaOf(At(qs, 182, 80).at(0)), old);
        EXPECT_EQ(AlphaOf(At(qs, 418, 140).at(0)), old);
    }
    const Quads qs = Step();
    ASSERT_EQ(SceneTimer, 0);
    for (const auto &[x, y] : cells) {
        const Quads at = At(qs, x, y);
        ASSERT_EQ(at.size(), 1u);
        EXPECT_EQ(at[0].argb, OPAQUE);
        EXPECT_EQ(at[0].s.x, 210);
    }
    EXPECT_EQ(At(qs, 182, 80).size(), 0u);
    EXPECT_EQ(TurnMode, TURN_CONFIRM_CLEAR);
    EXPECT_EQ(MatchResults[0], 4);
    EXPECT_EQ(MatchResults[1], 2);
    EXPECT_EQ(MatchResults[2], 1);
}

// Yes on return to title: 47 frames of fade over everything, the music
// falling with it, and the reset after the last quad of the last frame.
TEST_F(Menu, LeavingFadesToTheTitle) {
    for (const int volume : {50, 0}) {
        SetUp();
        BgmVolume = static_cast<int8_t>(volume);
        FullHands();
        TurnMode = TURN_CONFIRM_TITLE;
        SceneTimer = 0;
        MouseState.x = 170;         // yes
        MouseState.y = 450;
        MouseState.left = BUTTON_PRESSED;
        std::vector<double> music;
        int frames = 0;
        Quads qs;
        while (Scene == SceneMatch && frames < 60) {
            qs = Step();
            MouseState.left = BUTTON_UP;
            if (frames++ == 0) {
                ASSERT_EQ(SceneTimer, 127);
            }
            const int t = Scene == SceneMatch ? SceneTimer : 81;
            ASSERT_FALSE(qs.empty());
            const QuadRecord &fade = qs.back();
            EXPECT_EQ(fade.batch, comboBatch);
            EXPECT_TRUE(Is(fade.d, 0, 0, 640, 480));
            EXPECT_TRUE(Is(fade.s, 1, 254, 1, 1));
            // The cover thickens by 8 a frame from 8 at t 127 and is opaque
            // from t 96 on.
            if (t <= 96) {
                EXPECT_EQ(AlphaOf(fade), 255) << t;
            }
            for (const auto &[wt, alpha] : {std::pair{127, 8}, {112, 128}, {97, 248}}) {
                if (t == wt) {
                    EXPECT_EQ(AlphaOf(fade), alpha) << t;
                }
            }
            const std::vector<double> v = CallValues(calls, "bgm_volume");
            EXPECT_EQ(v.size(), volume > 0 ? 1u : 0u) << t;
            music.insert(music.end(), v.begin(), v.end());
        }
        EXPECT_EQ(frames, 47) << volume;
        EXPECT_EQ(Scene, SceneTitle);
        EXPECT_EQ(MatchPhase, 0);
        EXPECT_EQ(TurnMode, TURN_CHOOSE);
        EXPECT_EQ(SceneTimer, 0);
        // The last frame still drew the hands, then the reset emptied them.
        EXPECT_EQ(At(qs, 104, 384).size(), 1u);
        EXPECT_EQ(Hands[0][0], 0);
        EXPECT_EQ(InBatch(qs, comboBatch).size(), 6u);
        if (volume > 0) {
            ASSERT_EQ(music.size(), 47u);
            EXPECT_FLOAT_EQ(music.front(), 50.0);      // t 127
            EXPECT_FLOAT_EQ(music[127 - 102], 25.0);
            EXPECT_FLOAT_EQ(music.back(), 4.0);        // t 81
            for (size_t i = 1; i < music.size(); ++i) EXPECT_LT(music[i], music[i - 1]);
            const int vol = CallIndex(calls, "bgm_volume"), rel = CallIndex(calls, "bgm_release");
            ASSERT_GE(rel, 0);
            EXPECT_LT(vol, rel);
        } else {
            EXPECT_EQ(CallIndex(calls, "bgm_release"), -1);
            EXPECT_TRUE(music.empty());
        }
    }
}

// With large counters on the table while the records are cleared, the
// pass overruns the 65 quads of TableSprite and the last row of the combo
// list is what goes.
TEST_F(Menu, AFullTableDropsTheEndOfTheComboList) {
    FullHands();
    for (int j = 0; j < ROW_SIZE; ++j) Rows[0][j] = static_cast<int8_t>(j + 1);
    for (int16_t &r : MatchResults) r = 100;
    for (int16_t &r : TotalResults) r = 100;
    for (int16_t &r : ComboRecord) r = 100;
    TurnMode = TURN_CONFIRM_CLEAR;
    SceneTimer = 70;
    const Quads qs = Draw();
    const Quads table = InBatch(qs, tableBatch);
    EXPECT_EQ(table.size(), 65u);
    int listRow3 = 0, listRow4 = 0;
    for (const QuadRecord &q : table) {
        listRow3 += q.d.y == 290;
        listRow4 += q.d.y == 340;
    }
    EXPECT_EQ(listRow3, 4);
    EXPECT_EQ(listRow4, 0);
    EXPECT_EQ(InBatch(qs, comboBatch).size(), 5u);
}
