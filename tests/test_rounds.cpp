// Rounds one after another: the five-round deck cycle.
#include "match_fixture.h"

namespace {

class Rounds : public MatchTable {
protected:
    int DeckCount() {
        int n = 0;
        while (n < DECK_SIZE && Deck[n]) ++n;
        return n;
    }
    int HandCount(int s) {
        int n = 0;
        for (int8_t c : Hands[s]) n += c != 0;
        return n;
    }
    void Until(bool (*done)()) {
        for (int i = 0; i < 5000 && !done(); ++i) {
            Mouse(0, 0, 0);
            Frame();
        }
        ASSERT_TRUE(done());
    }
    // Lays the first five hand cards and sets the row.
    void PlayTurn() {
        for (int i = 0; i < HAND_SIZE && !Rows[0][4]; ++i) {
            if (!Hands[0][i]) continue;
            Until([] { return SceneTimer == 0; });
            Mouse(110 + 64 * i, 400, 1);
            Frame();
        }
        Until([] { return SceneTimer == 0; });
        Mouse(300, 240, 1);
        Frame();
        ASSERT_EQ(SceneTimer, 96);
    }
};

}  // namespace

TEST_F(Rounds, FiveRoundsSpendTheDeck) {
    SeedRandom(9);
    SeVolume = 0;
    SceneTimer = 32;
    const int deckAfterDeal[5] = {40, 30, 20, 10, 0};
    for (int round = 0; round < 5; ++round) {
        Until([] { return MatchPhase == 1; });
        EXPECT_EQ(DeckCount(), deckAfterDeal[round]) << round;
        EXPECT_EQ(HandCount(0), 7);
        EXPECT_EQ(HandCount(1), 7);
        PlayTurn();
        Until([] { return MatchPhase == 5; });
        EXPECT_EQ(HandCount(0), 2);
        EXPECT_EQ(HandCount(1), 2);
        // In the last frame of phase 5 the table is cleared; a spent deck also
        // empties the hands and is built again.
        Until([] { return MatchPhase == 0; });
        if (round < 4) {
            EXPECT_EQ(HandCount(0), 2) << round;
            EXPECT_EQ(DeckCount(), deckAfterDeal[round]) << round;
        } else {
            EXPECT_EQ(HandCount(0), 0);
            EXPECT_EQ(HandCount(1), 0);
            EXPECT_EQ(DeckCount(), 54);
        }
    }
    const int16_t played = MatchResults[0] + MatchResults[1] + MatchResults[2];
    EXPECT_EQ(played, 5);
    // The sixth round deals seven fresh cards to each side.
    Until([] { return MatchPhase == 1; });
    EXPECT_EQ(HandCount(0), 7);
    EXPECT_EQ(DeckCount(), 40);
}
