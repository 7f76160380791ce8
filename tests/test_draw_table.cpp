// The table: pictures of the cards, the order of the pass, hands fading in
// and out, the cards travelling at the commit, the turn-overs of the rows,
// the marker swing and alphas, the set button.
#include "test_draw_support.h"

#include <algorithm>

using namespace draw_test;

namespace {

class Table : public DrawTest {};

constexpr int TURN = 2048;   // one frame of a turn-over

// The one quad at (x, y), failing the test when there is not exactly one.
QuadRecord One(const Quads &qs, float x, float y) {
    const Quads at = At(qs, x, y);
    EXPECT_EQ(at.size(), 1u) << "quads at (" << x << ", " << y << ")";
    return at.empty() ? QuadRecord{} : at[0];
}

bool ShowsBack(const QuadRecord &q) { return Is(q.s, 464, 448, 48, 64); }

// A turn-over: turned about the vertical axis only.
void ExpectFlip(const QuadRecord &q, int angle) {
    EXPECT_EQ(q.kind, 3);
    EXPECT_EQ(q.angle[0], 0);
    EXPECT_EQ(q.angle[1], angle);
    EXPECT_EQ(q.angle[2], 0);
}

}  // namespace

TEST_F(Table, BackPanelIsDrawnAtOnce) {
    NewFrame();
    DrawBackPanel();
    ASSERT_EQ(TestQuads().size(), 1u);
    const QuadRecord &q = TestQuads()[0];
    EXPECT_EQ(q.batch, 0);
    EXPECT_TRUE(Is(q.d, 0, 0, 640, 480));
    EXPECT_TRUE(Is(q.s, 0, 0, 640, 480));
    EXPECT_EQ(q.argb, OPAQUE);
}

TEST_F(Table, CardPictures) {
    struct Case { int8_t code; float u, v; };
    const Case cases[] = {
        {1, 0, 0}, {10, 432, 0}, {11, 0, 64}, {13, 96, 64}, {52, 48, 320},
        {53, 416, 448}, {54, 416, 448},
    };
    for (const Case &c : cases) {
        Hands[0][3] = c.code;
        const QuadRecord q = One(Draw(), 104 + 64 * 3, 384);
        EXPECT_TRUE(Is(q.s, c.u, c.v, 48, 64)) << int(c.code);
        EXPECT_TRUE(Is(q.d, 296, 384, 48, 64)) << int(c.code);
    }
}

// Plates, hands and the menu's elements in the order of the pass, with the
// computer's hand mirrored.
TEST_F(Table, PassOrderInThePlayersTurn) {
    FullHands();
    MatchPhase = 1;
    for (int j = 0; j < ROW_SIZE; ++j) Rows[0][j] = static_cast<int8_t>(j + 1);
    TurnMode = TURN_MENU;
    const Quads qs = Draw();
    const Quads table = InBatch(qs, tableBatch);
    ASSERT_GE(table.size(), 25u);
    EXPECT_TRUE(Is(table[0].d, 16, 192, 96, 48));     // results plate, player
    EXPECT_TRUE(Is(table[1].d, 74, 240, 20, 36));     // its 0
    EXPECT_TRUE(Is(table[2].d, 528, 192, 96, 48));    // results plate, computer
    EXPECT_TRUE(Is(table[3].d, 586, 240, 20, 36));
    for (int k = 0; k < HAND_SIZE; ++k) {
        EXPECT_TRUE(Is(table[4 + k].d, 104 + 64 * k, 384, 48, 64)) << k;
        EXPECT_TRUE(Is(table[11 + k].d, 488 - 64 * k, 32, 48, 64)) << k;
        EXPECT_EQ(table[4 + k].argb, OPAQUE);
        EXPECT_EQ(table[11 + k].kind, 0);
    }
    for (int j = 0; j < ROW_SIZE; ++j) {
        EXPECT_EQ(table[18 + j].kind, 1) << j;                   // markers
        EXPECT_TRUE(Is(table[18 + j].s, 32 * j + 1, 447, 32, 64)) << j;
        EXPECT_TRUE(Is(table[18 + j].d, 48 + 64 * (j + 1), 360, 32, 64)) << j;
    }
    EXPECT_TRUE(Is(table[23].s, 432, 368, 80, 80));              // set button
    EXPECT_TRUE(Is(table[23].d, 280, 200, 80, 80));
    EXPECT_TRUE(Is(table[24].s, 171, 510, 1, 1));                // menu shade
    for (const QuadRecord &q : qs) {
        EXPECT_NE(q.batch, 0);
        EXPECT_EQ(q.argb & 0x00FFFFFFu, 0x00FFFFFFu);
    }
}

TEST_F(Table, DealtCardFadesInWhereItLies) {
    SeedRandom(1);
    const Quads first = Step();          // the deal step: t is 16
    ASSERT_EQ(Hands[0][0], 42);
    EXPECT_EQ(AlphaOf(One(first, 104, 384)), 0);
    EXPECT_EQ(AlphaOf(One(first, 488, 32)), 0);

    struct Case { int t, slot, alpha; };
    const Case cases[] = {
        {15, 2, 16}, {8, 2, 128}, {1, 2, 240}, {0, 2, 255}, {12, 6, 64},
    };
    for (const Case &c : cases) {
        FullHands();
        Counts[0] = Counts[1] = static_cast<int8_t>(c.slot);
        SceneTimer = static_cast<int8_t>(c.t);
        const Quads qs = Draw();
        for (int k = 0; k < HAND_SIZE; ++k) {
            const int want = k == c.slot ? c.alpha : 255;
            EXPECT_EQ(AlphaOf(One(qs, 104 + 64 * k, 384)), want) << c.t << " slot " << k;
            EXPECT_EQ(AlphaOf(One(qs, 488 - 64 * k, 32)), want) << c.t << " slot " << k;
        }
    }
}

TEST_F(Table, HandsFadeOutWhenTheDeckIsSpent) {
    struct Case { bool spent; int t, alpha; };
    const Case cases[] = {
        {true, 17, 255}, {true, 16, 255}, {true, 8, 127}, {true, 1, 15}, {false, 16, 255},
        {false, 1, 255},
    };
    for (const Case &c : cases) {
        BuildDeck();
        if (c.spent)
            for (int8_t &d : Deck) d = 0;
        Hands[0][1] = 5;
        Hands[1][6] = 9;
        MatchPhase = 5;
        SceneTimer = static_cast<int8_t>(c.t);
        const Quads qs = Draw();
        EXPECT_EQ(AlphaOf(One(qs, 168, 384)), c.alpha) << c.t;
        EXPECT_EQ(AlphaOf(One(qs, 104, 32)), c.alpha) << c.t;
    }
}

// The commit, frame by frame through the match step: the computer's card
// from hand slot 0 flies to row slot 0 and turns half over, and the next
// frame lays it face down in the row.
TEST_F(Table, CommitCarriesTheChosenCardsToTheRows) {
    FullHands();
    MatchPhase = 1;
    for (int j = 0; j < ROW_SIZE; ++j) {
        Rows[0][j] = static_cast<int8_t>(j + 3);   // hand slots 2 to 6
        Rows[1][j] = static_cast<int8_t>(j + 1);
    }
    SceneTimer = 97;

    struct Key { int t; float x, y; bool back; };
    const Key keys[] = {
        {96, 488, 32, false}, {89, 334, 74, false}, {88, 312, 80, true}, {81, 158, 122, true},
    };
    const Key *key = keys;
    // One eighth of a quarter turn every frame from the click: a quarter
    // turn (16384) after 8 frames, where the back shows.
    int frame = 0;
    for (int t = 96; t >= 81; --t, ++frame) {
        const Quads qs = Step();
        ASSERT_EQ(SceneTimer, t);
        // Computer's hand slot 0 is the first card of side 1.
        const Quads table = InBatch(qs, tableBatch);
        const QuadRecord &card = table.at(4 + 7);
        ExpectFlip(card, frame * TURN);
        if (t == 88) {
            EXPECT_EQ(card.angle[1], 16384);
        }
        EXPECT_EQ(card.argb, OPAQUE);
        EXPECT_EQ(card.d.w, 48);
        EXPECT_EQ(card.d.h, 64);
        EXPECT_EQ(ShowsBack(card), t <= 88) << t;
        if (key != std::end(keys) && key->t == t) {
            EXPECT_EQ(card.d.x, key->x) << t;
            EXPECT_EQ(card.d.y, key->y) << t;
            EXPECT_EQ(ShowsBack(card), key->back) << t;
            ++key;
        }
    }
    EXPECT_EQ(key, std::end(keys));

    // Player's hand slot 2 (row slot 0) is one sixteenth from (136, 288)
    // towards (232, 384) at t 81.
    SceneTimer = 81;
    const Quads last = Draw();
    ExpectFlip(One(last, 142, 294), 15 * TURN);

    SceneTimer = 82;
    Step();                              // t 81
    const Quads next = Step();           // t 80: the rows become cards
    ASSERT_EQ(MatchPhase, 2);
    const QuadRecord row = One(next, 136, 128);
    EXPECT_EQ(row.kind, 0);
    EXPECT_TRUE(ShowsBack(row));
    EXPECT_EQ(Rows[1][0], 20);           // the card of hand slot 0
}

// The hands of the turn outside the commit: an unchosen card, and the
// chosen cards during the return to the title, which run on past the hand.
TEST_F(Table, TravelRuleDuringTheReturnToTitle) {
    FullHands();
    MatchPhase = 1;
    TurnMode = TURN_CONFIRM_TITLE;
    Rows[0][0] = 1;     // hand slot 0 to row slot 0
    SceneTimer = 112;   // d = 32: twice the way from the row to the hand
    const Quads qs = Draw();
    const QuadRecord q = One(qs, 136 + (104 - 136) * 2, 288 + (384 - 288) * 2);
    ExpectFlip(q, (96 - 112) * TURN);
    EXPECT_GE(q.d.y, 480);
    const QuadRecord other = One(qs, 168, 384);      // slot 1 stays in the hand
    EXPECT_EQ(other.kind, 0);
    EXPECT_EQ(other.argb, OPAQUE);
}

TEST_F(Table, RevealTurnsTheColumnsInTurn) {
    DealtRows();
    MatchPhase = 2;
    struct Case { int t, j; bool turning; int angle; bool face; };
    const Case cases[] = {
        {0, 0, false, 0, false},      {1, 0, true, 15 * TURN, false},
        {8, 0, true, 8 * TURN, false}, {9, 0, true, 7 * TURN, true},
        {16, 0, true, 0, true},       {17, 0, false, 0, true},
        {8, 1, false, 0, false},      {9, 1, true, 15 * TURN, false},
        {32, 4, false, 0, false},     {33, 4, true, 15 * TURN, false},
        {40, 4, true, 8 * TURN, false}, {41, 4, true, 7 * TURN, true},
        {48, 4, true, 0, true},       {49, 4, false, 0, true},
        {80, 4, false, 0, true},
    };
    for (const Case &c : cases) {
        SceneTimer = static_cast<int8_t>(c.t);
        const Quads qs = Draw();
        for (int s = 0; s < 2; ++s) {
            const QuadRecord q = One(qs, 136 + 80 * c.j, 288 - 160 * s);
            if (c.turning) ExpectFlip(q, c.angle);
            else EXPECT_EQ(q.kind, 0) << c.t;
            EXPECT_EQ(ShowsBack(q), !c.face) << "t " << c.t << " side " << s;
            EXPECT_EQ(q.argb, OPAQUE);
            if (c.face) {
                const int code = Rows[s][c.j];
                const bool joker = code > 52;
                EXPECT_EQ(q.s.x, joker ? 416 : (code - 1) % 10 * 48);
            }
        }
    }
}

// The lower combo's row turns face down and is swept after the drawing at
// t 8; equal combos leave both rows standing.
TEST_F(Table, ShowdownTurnsTheLowerRowAndSweepsIt) {
    DealtRows();
    MatchPhase = 3;
    Counts[0] = COMBO_FLUSH;
    Counts[1] = COMBO_FULL_HOUSE;

    SceneTimer = 16;
    Quads qs = Draw();
    EXPECT_EQ(One(qs, 136, 288).kind, 0);
    SceneTimer = 15;
    qs = Draw();
    ExpectFlip(One(qs, 136, 288), TURN);
    EXPECT_EQ(One(qs, 136, 128).kind, 0);

    SceneTimer = 8;
    qs = Draw();
    const QuadRecord before = One(qs, 296, 288);
    ExpectFlip(before, 8 * TURN);
    EXPECT_FALSE(ShowsBack(before));             // drawn before the sweep
    for (int j = 0; j < ROW_SIZE; ++j) {
        EXPECT_EQ(Rows[0][j], 0) << j;
        EXPECT_NE(Rows[1][j], 0) << j;
    }
    SceneTimer = 7;
    qs = Draw();
    ExpectFlip(One(qs, 296, 288), 9 * TURN);
    EXPECT_TRUE(ShowsBack(One(qs, 296, 288)));

    // A swept slot stays face down into the battle and the result.
    MatchPhase = 4;
    SceneTimer = -10;
    qs = Draw();
    EXPECT_TRUE(ShowsBack(One(qs, 136, 288)));
    EXPECT_EQ(One(qs, 136, 288).kind, 0);
    EXPECT_FALSE(ShowsBack(One(qs, 136, 128)));

    DealtRows();
    MatchPhase = 3;
    Counts[0] = Counts[1] = COMBO_STRAIGHT;
    SceneTimer = 8;
    qs = Draw();
    for (int s = 0; s < 2; ++s)
        for (int j = 0; j < ROW_SIZE; ++j) {
            EXPECT_EQ(One(qs, 136 + 80 * j, 288 - 160 * s).kind, 0);
            EXPECT_NE(Rows[s][j], 0);
        }
}

// Column 1: the loser's card (both cards after a tie) turns over during
// the first 16 frames of the battle and leaves after the drawing at t 40.
TEST_F(Table, BattleTurnsTheBeatenCard) {
    struct Case { int8_t c0, c1; int t; bool turn0, turn1; int angle; };
    const Case cases[] = {
        {10, 0, 48, false, true, 0},        {10, 0, 41, false, true, 7 * TURN},
        {10, 0, 33, false, true, 15 * TURN}, {10, 0, 32, false, false, 0},
        {0, 13, 44, true, false, 4 * TURN},  {10, 10, 36, true, true, 12 * TURN},
        {0, 0, 40, false, false, 0},        {10, 10, 0, false, false, 0},
        {10, 10, -5, false, false, 0},
    };
    for (const Case &c : cases) {
        DealtRows();
        MatchPhase = 4;
        Counts[0] = c.c0;
        Counts[1] = c.c1;
        SceneTimer = static_cast<int8_t>(c.t);
        const Quads qs = Draw();
        const QuadRecord p = One(qs, 216, 288), q = One(qs, 216, 128);
        if (c.turn0) ExpectFlip(p, c.angle);
        else EXPECT_EQ(p.kind, 0) << c.t;
        if (c.turn1) ExpectFlip(q, c.angle);
        else EXPECT_EQ(q.kind, 0) << c.t;
        // Other columns never turn.
        EXPECT_EQ(One(qs, 136, 128).kind, 0);
        EXPECT_EQ(One(qs, 296, 288).kind, 0);
    }

    // Removal at t 40, after the rows are drawn.
    DealtRows();
    Counts[0] = 10;
    Counts[1] = 0;
    SceneTimer = 40;
    Quads qs = Draw();
    EXPECT_FALSE(ShowsBack(One(qs, 216, 128)));
    EXPECT_EQ(Rows[1][1], 0);
    EXPECT_NE(Rows[0][1], 0);
    SceneTimer = 39;
    qs = Draw();
    EXPECT_TRUE(ShowsBack(One(qs, 216, 128)));
    ExpectFlip(One(qs, 216, 128), 9 * TURN);
}

TEST_F(Table, RowsFadeOutInTheResult) {
    struct Case { int t, alpha; };
    const Case cases[] = {{64, 255}, {63, 247}, {40, 63}, {33, 7}, {32, -1}, {1, -1}};
    for (const Case &c : cases) {
        DealtRows();
        Rows[1][2] = 0;         // a beaten card lies face down
        MatchPhase = 5;
        Counts[0] = 5;
        Counts[1] = 4;
        SceneTimer = static_cast<int8_t>(c.t);
        const Quads qs = Draw();
        int rowQuads = 0;
        for (int s = 0; s < 2; ++s)
            for (int j = 0; j < ROW_SIZE; ++j) {
                const Quads at = At(qs, 136 + 80 * j, 288 - 160 * s);
                rowQuads += static_cast<int>(at.size());
                for (const QuadRecord &q : at) {
                    EXPECT_EQ(q.kind, 0);
                    EXPECT_EQ(AlphaOf(q), c.alpha) << c.t;
                    EXPECT_EQ(ShowsBack(q), s == 1 && j == 2);
                }
            }
        EXPECT_EQ(rowQuads, c.alpha < 0 ? 0 : 10) << c.t;
    }
}

TEST_F(Table, SwingRocksOnlyWithACardChosen) {
    MatchPhase = 1;
    Rows[0][0] = 4;
    const int after[] = {0, 136, 16, -120};
    for (int n = 0; n < 4; ++n) {
        Quads qs;
        for (int i = 0; i < 16; ++i) qs = Draw();
        EXPECT_EQ(SwingAngle, after[n]) << 16 * (n + 1) << " updates";
        EXPECT_EQ(SwingTimer, (16 * (n + 1)) % 64);
        const QuadRecord m = One(qs, 48 + 64 * 4, 360);
        EXPECT_EQ(m.kind, 1);
        EXPECT_EQ(m.angle[0], 40 * after[n]);
    }
    // The extremes of the rocking.
    int lo = SwingAngle, hi = SwingAngle;
    for (int i = 0; i < 64; ++i) {
        Draw();
        lo = std::min<int>(lo, SwingAngle);
        hi = std::max<int>(hi, SwingAngle);
    }
    EXPECT_EQ(40 * lo, -4800);
    EXPECT_EQ(40 * hi, 5440);

    // An empty row holds the swing where it is, whatever the menu does;
    // outside the turn it is not touched at all.
    for (int i = 0; i < 5; ++i) Draw();
    const int8_t timer = SwingTimer;
    const int16_t angle = SwingAngle;
    Rows[0][0] = 0;
    for (int i = 0; i < 10; ++i) Draw();
    EXPECT_EQ(SwingTimer, timer);
    EXPECT_EQ(SwingAngle, angle);
    Rows[0][0] = 2;
    MatchPhase = 2;
    Draw();
    EXPECT_EQ(SwingTimer, timer);
    MatchPhase = 1;
    TurnMode = TURN_MENU;
    Draw();
    EXPECT_EQ(SwingTimer, timer + 1);
}

TEST_F(Table, MarkerAlphas) {
    struct Case { int t; int8_t mode; int j, alpha; };
    const Case cases[] = {
        {96, 0, 2, 255}, {81, 0, 0, 15},  {90, 0, 4, 159}, {80, 0, 4, 255}, {64, 0, 1, 255},
        {63, 0, 3, 239}, {49, 0, 3, 15},  {40, 0, 4, 0},   {33, 0, 4, 224}, {40, 0, 3, 255},
        {8, 0, 0, 0},    {1, 0, 0, 224},  {16, 0, 1, 0},   {16, 0, 0, 255}, {0, 0, 2, 255},
        {40, 1, 4, 255}, {56, 2, 3, 255}, {127, 2, 0, 239}, {112, 2, 0, 255}, {100, 2, 0, 63},
    };
    MatchPhase = 1;
    for (int j = 0; j < ROW_SIZE; ++j) Rows[0][j] = static_cast<int8_t>(7 - j);
    for (const Case &c : cases) {
        TurnMode = c.mode;
        SceneTimer = static_cast<int8_t>(c.t);
        const Quads qs = Draw();
        const QuadRecord m = One(qs, 48 + 64 * (7 - c.j), 360);
        EXPECT_TRUE(Is(m.s, 32 * c.j + 1, 447, 32, 64));
        EXPECT_EQ(AlphaOf(m), c.alpha) << "t " << c.t << " slot " << c.j;
    }
    // The computer's row never gets markers.
    Rows[1][0] = 1;
    TurnMode = 0;
    SceneTimer = 0;
    EXPECT_EQ(At(Draw(), 112, 360).size(), 0u);
}

TEST_F(Table, SetButtonAlphas) {
    struct Case { int t; int8_t mode; int alpha; };   // -1: not drawn
    const Case cases[] = {
        {0, 0, 255},  {96, 0, 255}, {81, 0, 15}, {80, 0, 0},  {65, 0, 240}, {64, 0, 255},
        {49, 0, 15},  {48, 0, -1},  {40, 0, -1}, {33, 0, -1}, {1, 0, -1},   {16, 1, 255},
        {0, 1, 255},  {100, 2, 255},
    };
    MatchPhase = 1;
    for (int j = 0; j < ROW_SIZE; ++j) Rows[0][j] = static_cast<int8_t>(j + 1);
    for (const Case &c : cases) {
        TurnMode = c.mode;
        SceneTimer = static_cast<int8_t>(c.t);
        const Quads at = At(Draw(), 280, 200);
        if (c.alpha < 0) {
            EXPECT_EQ(at.size(), 0u) << c.t;
        } else {
            ASSERT_EQ(at.size(), 1u) << c.t;
            EXPECT_EQ(AlphaOf(at[0]), c.alpha) << c.t;
            EXPECT_TRUE(Is(at[0].s, 432, 368, 80, 80));
        }
    }
    Rows[0][4] = 0;     // four cards: no button
    TurnMode = 0;
    SceneTimer = 0;
    EXPECT_EQ(At(Draw(), 280, 200).size(), 0u);
}

// Laying the fifth card with the mouse: the button stays away for 8 frames,
// then fades in from alpha 0 during the pause, opaque once input is live.
TEST_F(Table, SetButtonAfterTheFifthCard) {
    FullHands();
    MatchPhase = 1;
    for (int j = 0; j < 4; ++j) Rows[0][j] = static_cast<int8_t>(j + 1);
    MouseState.x = 104 + 64 * 4 + 10;
    MouseState.y = 400;
    MouseState.left = BUTTON_PRESSED;
    std::vector<int> alphas;
    for (int frame = 0; frame < 26; ++frame) {
        const Quads at = At(Step(), 280, 200);
        MouseState.left = BUTTON_UP;
        alphas.push_back(at.empty() ? -1 : AlphaOf(at[0]));
    }
    ASSERT_EQ(Rows[0][4], 5);
    const std::vector<int> want = {
        -1, -1, -1, -1, -1, -1, -1, -1,                                  // t 40 .. 33
        0, 16, 32, 48, 64, 80, 96, 112, 128, 144, 160, 176, 192, 208, 224, 240,   // 80 .. 65
        255, 255,                                                        // 0
    };
    EXPECT_EQ(alphas, want);
}
