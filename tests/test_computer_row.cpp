// The computer's row: the five searches in their order, checked on
// constructed hands.
#include "app/random.h"
#include "match/match_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

namespace {

// Puts hand-built cards into the computer's side of the shared match state, runs ChooseComputerRow
// under a known seed and checks the hand slots it leaves in Rows[1]. Choose does this for the
// tests, and ExpectFiveDistinctSlots checks what must hold whatever the cards are. The random
// generator is one shared sequence, so a test that predicts a random slot seeds it again with the
// same value after the choice and replays the draws.
constexpr int8_t JOKER_A = 53, JOKER_B = 54;

// Codes run suit by suit from 1 to 52, with rank 0 the ace and rank 12 the king: Card(2, 6) is 2 *
// 13 + 6 + 1 = 33. No card gets 0, which marks an empty slot.
int8_t Card(int suit, int rank) { return static_cast<int8_t>(suit * 13 + rank + 1); }

std::array<int8_t, 5> Choose(const std::array<int8_t, 7> &hand, uint32_t seed) {
    for (int i = 0; i < 7; ++i) Hands[1][i] = hand[i];
    for (int8_t &r : Rows[1]) r = 0;
    // Seeded right before the choice, so that the choice's first draw is the first of this seed;
    // the replays below depend on it.
    SeedRandom(seed);
    ChooseComputerRow();
    std::array<int8_t, 5> row;
    std::copy(Rows[1], Rows[1] + 5, row.begin());
    return row;
}

void ExpectFiveDistinctSlots(const std::array<int8_t, 5> &row) {
    // The set drops repeats, so a size of 5 means that no slot is used twice.
    std::set<int> slots(row.begin(), row.end());
    EXPECT_EQ(slots.size(), 5u);
    for (int h : row) {
        EXPECT_GE(h, 1);
        EXPECT_LE(h, 7);
    }
}

struct FixedCase {
    const char *name;
    std::array<int8_t, 7> hand;
    std::array<int8_t, 5> row;   // hand slot numbers, 1-based
};

}  // namespace

TEST(ComputerRow, FixedRowsWhateverTheRandomDraw) {
    const FixedCase cases[] = {
        // Four fives, a nine: the full-house search pairs the fives with the nine.
        {"four of a kind paired by the full house",
         {Card(0, 4), Card(1, 4), Card(2, 4), Card(3, 4), Card(0, 8), Card(1, 12), Card(2, 1)},
         {1, 2, 3, 4, 5}},
        {"lowest straight of a run of seven",
         {Card(0, 1), Card(1, 2), Card(2, 3), Card(3, 4), Card(0, 5), Card(1, 6), Card(2, 7)},
         {1, 2, 3, 4, 5}},
        {"ace above the king",
         {Card(0, 0), Card(1, 9), Card(2, 10), Card(3, 11), Card(0, 12), Card(1, 3), Card(2, 3)},
         {2, 3, 4, 5, 1}},
        {"ace below the two, in rank order",
         {Card(0, 4), Card(1, 3), Card(2, 2), Card(3, 1), Card(0, 0), Card(1, 9), Card(2, 11)},
         {5, 4, 3, 2, 1}},
        {"six of one suit: the first five",
         {Card(2, 0), Card(2, 3), Card(1, 7), Card(2, 5), Card(2, 9), Card(2, 11), Card(2, 12)},
         {1, 2, 4, 5, 6}},
        {"flush over straight",
         {Card(0, 1), Card(0, 2), Card(1, 3), Card(0, 4), Card(0, 5), Card(1, 6), Card(0, 10)},
         {1, 2, 4, 5, 7}},
        {"three and two of a kind with two singles",
         {Card(0, 6), Card(1, 9), Card(1, 6), Card(2, 1), Card(2, 9), Card(3, 6), Card(3, 12)},
         {1, 2, 3, 5, 6}},
        {"three and three: the first pair of ranks that reaches five",
         {Card(0, 6), Card(1, 9), Card(1, 6), Card(2, 9), Card(2, 6), Card(3, 9), Card(3, 12)},
         {1, 2, 3, 4, 5}},
    };
    for (const FixedCase &c : cases) {
        // A pattern settles all five slots, so a row that changed with the seed would show a
        // random card left in it.
        for (uint32_t seed : {1u, 2u, 99u, 12345u}) {
            const auto row = Choose(c.hand, seed);
            EXPECT_EQ(row, c.row) << c.name << " seed " << seed;
        }
    }
}

TEST(ComputerRow, FourOfAKindWithJokersKeepsTheRandomFifth) {
    // 7 7 7 7 3 joker joker: the full-house search pairs the sevens with a
    // joker's value and so leaves the random fifth card in place.
    const std::array<int8_t, 7> hand = {Card(0, 6), Card(1, 6), Card(2, 6), Card(3, 6),
                                         Card(0, 2), JOKER_A, JOKER_B};
    std::set<int> fifths;
    for (uint32_t seed = 1; seed < 40; ++seed) {
        const auto row = Choose(hand, seed);
        ExpectFiveDistinctSlots(row);
        EXPECT_EQ((std::array<int8_t, 4>{row[0], row[1], row[2], row[3]}),
                  (std::array<int8_t, 4>{1, 2, 3, 4}));
        // The fifth is the r-th of hand slots 5, 6, 7 with r the next draw mod 3.
        SeedRandom(seed);
        // Seed 1 draws 41 first: 41 % 3 is 2, so the fifth slot is 7.
        EXPECT_EQ(row[4], 5 + NextRandom() % 3) << "seed " << seed;
        fifths.insert(row[4]);
    }
    // Over the 39 seeds each candidate has to turn up, both jokers included.
    EXPECT_EQ(fifths, (std::set<int>{5, 6, 7}));
}

TEST(ComputerRow, NoPatternGivesFiveRandomSlotsFromTheSequence) {
    // The five plain cards differ in rank and no suit comes more than twice; the jokers lie in
    // slots 4 and 6.
    const std::array<int8_t, 7> hand = {Card(0, 0), Card(1, 3), Card(2, 6), JOKER_A,
                                         Card(3, 9), JOKER_B, Card(0, 11)};
    bool sawJoker = false;
    for (uint32_t seed = 1; seed < 30; ++seed) {
        const auto row = Choose(hand, seed);
        ExpectFiveDistinctSlots(row);
        // Replay the draws: the r-th free slot, r below 7 - t.
        SeedRandom(seed);
        std::vector<int> free = {1, 2, 3, 4, 5, 6, 7};
        for (int t = 0; t < 5; ++t) {
            // With seed 1 the draws 41, 18467 and 6334 give 41 % 7 = 6, 18467 % 6 = 5 and 6334 % 5
            // = 4, so the row starts 7, 6, 5.
            const int r = NextRandom() % (7 - t);
            EXPECT_EQ(row[t], free[r]) << "seed " << seed << " slot " << t;
            free.erase(free.begin() + r);
        }
        for (int h : row) sawJoker |= h == 4 || h == 6;
    }
    EXPECT_TRUE(sawJoker);
}

TEST(ComputerRow, AlwaysFiveDifferentSlots) {
    // Random hands from a shuffled deck, many of them.
    SeedRandom(2024);
    // Choose seeds with the round number, so only the first hand comes from seed 2024; each later
    // one continues the sequence where the previous choice left it.
    for (int round = 0; round < 3000; ++round) {
        std::vector<int8_t> deck;
        for (int c = 1; c <= 54; ++c) deck.push_back(static_cast<int8_t>(c));
        std::array<int8_t, 7> hand;
        for (int i = 0; i < 7; ++i) {
            const int r = NextRandom() % static_cast<int>(deck.size());
            hand[i] = deck[r];
            deck.erase(deck.begin() + r);
        }
        const auto row = Choose(hand, static_cast<uint32_t>(round));
        ExpectFiveDistinctSlots(row);
        // The helper's checks don't end the test, so this stops at the first bad hand and prints
        // its card codes.
        if (HasFailure()) {
            std::string h;
            for (int8_t c : hand) h += std::to_string(c) + " ";
            FAIL() << "hand " << h;
        }
    }
}
