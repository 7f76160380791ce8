// The deal: the one random sequence, a packed deck, the order of slots and
// the length of a deal.
#include "app/random.h"
#include "reset_game.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Runs DealStep frame by frame on a freshly reset match and checks the cards, the deck and the
// timing. Each test starts with FreshMatch, which seeds after the reset so that the sequence
// begins at the deal itself. A step that deals gives each side one card and sets SceneTimer to 16;
// the next 16 steps run it down, so every pair of cards takes 17 frames.
void FreshMatch(uint32_t seed) {
    ResetGame();
    SeedRandom(seed);
    SeVolume = 0;       // no sound loads in these tests
}

// Stops at the first 0, so it counts the whole deck only while the cards are packed at the front.
int DeckCount() {
    int n = 0;
    while (n < DECK_SIZE && Deck[n]) ++n;
    return n;
}

}  // namespace

TEST(Random, FollowsTheStandardSequence) {
    SeedRandom(1);
    EXPECT_EQ(NextRandom(), 41);
    EXPECT_EQ(NextRandom(), 18467);
    EXPECT_EQ(NextRandom(), 6334);
}

TEST(Deal, SeedOneGivesTheKnownFirstCards) {
    FreshMatch(1);
    DealStep();
    // The fresh deck runs from 1 to 54, so 41 % 54 picks index 41, card 42; then 18467 % 53 = 23
    // picks card 24.
    EXPECT_EQ(Hands[0][0], 42);
    EXPECT_EQ(Hands[1][0], 24);
    EXPECT_EQ(SceneTimer, 16);
    for (int i = 0; i < 16; ++i) DealStep();
    DealStep();
    // 6334 % 52 = 42, and with 24 and 42 gone index 42 holds card 45.
    EXPECT_EQ(Hands[0][1], 45);
    EXPECT_EQ(Hands[1][1], 33);
}

TEST(Deal, DeckStaysPackedWithoutTheDrawnCards) {
    FreshMatch(7);
    DealStep();
    EXPECT_EQ(DeckCount(), 52);
    for (int i = 52; i < DECK_SIZE; ++i) EXPECT_EQ(Deck[i], 0);
    bool seen[55] = {};
    for (int i = 0; i < 52; ++i) seen[Deck[i]] = true;
    seen[Hands[0][0]] = seen[Hands[1][0]] = true;
    for (int c = 1; c <= 54; ++c) EXPECT_TRUE(seen[c]) << c;
    // The deck keeps its order apart from the two gaps closed.
    for (int i = 1; i < 52; ++i) EXPECT_LT(Deck[i - 1], Deck[i]);
}

TEST(Deal, FillsTheEmptySlotsInOrder) {
    FreshMatch(3);
    for (int s = 0; s < 2; ++s) {
        std::memset(Hands[s], 0, HAND_SIZE);
        Hands[s][2] = Deck[40 + s];
        Hands[s][5] = Deck[44 + s];
    }
    // Take those four cards out of the deck so the codes stay distinct.
    int8_t keep[DECK_SIZE] = {};
    int n = 0;
    for (int i = 0; i < DECK_SIZE; ++i)
        if (i != 40 && i != 41 && i != 44 && i != 45) keep[n++] = Deck[i];
    // The last four entries of keep are still 0, so the deck stays packed with 50 cards.
    std::memcpy(Deck, keep, DECK_SIZE);

    // Slots 2 and 5 are already filled, so the deal skips them; Counts shows the slot just dealt
    // to.
    const int expected[5] = {0, 1, 3, 4, 6};
    for (int step = 0; step < 5; ++step) {
        DealStep();
        EXPECT_EQ(Counts[0], expected[step]);
        EXPECT_EQ(Counts[1], expected[step]);
        for (int i = 0; i < 16; ++i) DealStep();
    }
    EXPECT_EQ(MatchPhase, 1);
    EXPECT_EQ(Counts[0], 0);
}

TEST(Deal, LengthsOfAFreshDealAndARefill) {
    // Seven empty slots take 7 * 17 = 119 frames, five take 5 * 17 = 85.
    struct Case { int kept; int frames; };
    for (Case c : {Case{0, 119}, Case{2, 85}}) {
        FreshMatch(11);
        for (int s = 0; s < 2 && c.kept; ++s) {
            // The kept cards come off the end of the deck, so zeroing its last four entries leaves
            // no gap.
            Hands[s][0] = Deck[DECK_SIZE - 1 - 2 * s];
            Hands[s][1] = Deck[DECK_SIZE - 2 - 2 * s];
        }
        if (c.kept) std::memset(Deck + DECK_SIZE - 4, 0, 4);
        int frames = 0;
        while (MatchPhase == 0 && frames < 1000) {
            DealStep();
            ++frames;
        }
        EXPECT_EQ(frames, c.frames) << "kept " << c.kept;
    }
}

TEST(Deal, FirstRoundWaitsForTheSceneTimer) {
    FreshMatch(5);
    SceneTimer = 32;
    int frame = 0;
    while (Hands[0][0] == 0) {
        DealStep();
        ++frame;
    }
    // 32 steps run the timer down and the 33rd deals.
    EXPECT_EQ(frame, 33);
}
