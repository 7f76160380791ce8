// Random play for a long time, with the match's invariants checked in every
// frame.
#include "match_fixture.h"

#include <random>

namespace {

class Soak : public MatchTable {
protected:
    std::mt19937 rng;

    int Pick(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }

    // A random but plausible input for the next frame.
    void RandomInput() {
        int x = MouseState.x, y = MouseState.y, buttons = 0, wheel = MouseState.wheel;
        const int roll = Pick(100);
        if (MatchPhase == 1 && TurnMode == 0) {
            if (roll < 30) x = 110 + 64 * Pick(7), y = 400, buttons = 1;
            else if (roll < 45) x = 300, y = 240, buttons = 1;
            else if (roll < 47) buttons = 2;
            else if (roll < 48) wheel += 120;
        } else if (TurnMode != 0) {
            if (roll < 20) x = 170 + 120 * Pick(3), y = 400, buttons = 1;
            else if (roll < 40) x = 160 + 60 * Pick(4), y = 450, buttons = 1;
            else if (roll < 45) buttons = 2;
            else if (roll < 48) wheel -= 120;
        } else if (roll < 5) {
            x = Pick(700) - 30, y = Pick(540) - 30, buttons = Pick(4);
        }
        Mouse(x, y, buttons, wheel);
    }

    // Every card on the table is a card code, and none is there twice: in
    // the deck (packed at the front), in a hand, or from the commit on in a
    // row.  Before the commit a row holds the hand slots of the cards laid.
    void CheckInvariants(long frame) {
        int seen[DECK_SIZE + 1] = {};
        auto note = [&](int8_t c, const char *where) {
            ASSERT_TRUE(c >= 1 && c <= DECK_SIZE) << "code " << int(c) << " in " << where << ", frame " << frame;
            ASSERT_EQ(++seen[c], 1) << "card " << int(c) << " twice, frame " << frame;
        };
        int n = 0;
        while (n < DECK_SIZE && Deck[n]) ++n;
        for (int i = 0; i < DECK_SIZE; ++i) {
            if (i < n) note(Deck[i], "the deck");
            else ASSERT_EQ(Deck[i], 0) << "deck not packed, frame " << frame;
        }
        int inHand[2] = {};
        for (int s = 0; s < 2; ++s)
            for (int8_t c : Hands[s])
                if (c) note(c, "a hand"), ++inHand[s];
        ASSERT_EQ(inHand[0], inHand[1]) << "frame " << frame;
        for (int s = 0; s < 2; ++s) {
            for (int8_t c : Rows[s]) {
                if (c == 0) continue;
                if (MatchPhase >= 2) {
                    note(c, "a row");
                } else {
                    ASSERT_TRUE(c >= 1 && c <= HAND_SIZE) << "slot " << int(c) << ", frame " << frame;
                    ASSERT_NE(Hands[s][c - 1], 0) << "an empty hand slot laid, frame " << frame;
                }
            }
        }
    }
};

}  // namespace

TEST_F(Soak, MillionFramesOfRandomPlayKeepTheInvariants) {
    long rounds = 0, showdowns = 0, resets = 0;
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        SetUp();
        rng.seed(seed);
        SeedRandom(seed);
        SeVolume = 0;
        SceneTimer = 32;
        int lastPhase = 0;
        for (long f = 0; f < 250000; ++f) {
            if (Scene != SceneMatch) {
                // Back at the title: enter a new match as the scene controller does.
                ++resets;
                BuildDeck();
                Scene = SceneMatch;
                SceneTimer = 32;
            }
            RandomInput();
            TestClearQuads();
            TestClearCalls();
            GameFrame(MatchStep);
            if (MatchPhase == 4 && lastPhase == 3) {
                if (SceneTimer == 0) {
                    for (auto &row : Rows)
                        for (int8_t c : row) ASSERT_NE(c, 0) << "a row is not full, frame " << f;
                } else {
                    ++showdowns;
                }
            }
            if (MatchPhase == 0 && lastPhase == 5) ++rounds;
            lastPhase = MatchPhase;
            CheckInvariants(f);
            if (HasFatalFailure()) return;
        }
    }
    // The random play must really have played.
    EXPECT_GT(rounds, 1000);
    EXPECT_GT(showdowns, 10);
    EXPECT_GT(resets, 0);
}
