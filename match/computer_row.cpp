// computer_row.cpp -- the computer lays its row by five searches in a fixed
// order: four of a kind, full house, straight, flush, else five at random.
// A later search that applies writes the row again from the start.
#include "match/match_state.h"

#include "app/random.h"

#include <algorithm>

// Fills row slots first..last, each with the next hand slot after the one
// taken before that matches; a slot whose scan runs off the hand keeps what
// it held.
template <typename Match>
static void FillForward(int first, int last, Match match) {
    int h = 0;
    for (int slot = first; slot <= last; ++slot) {
        while (h < HAND_SIZE && !match(h)) ++h;
        if (h == HAND_SIZE) continue;
        Rows[1][slot] = static_cast<int8_t>(h + 1);
        ++h;
    }
}

static bool InRow(int h) {
    for (int8_t r : Rows[1])
        if (r == h + 1) return true;
    return false;
}

// The n-th hand slot (from 0, in slot order) not yet in the row.
static int NthFree(int n) {
    for (int h = 0; h < HAND_SIZE; ++h)
        if (!InRow(h) && n-- == 0) return h;
    return -1;
}

static int CountOf(const int8_t *k, int8_t v) { return static_cast<int>(std::count(k, k + HAND_SIZE, v)); }

void ChooseComputerRow() {
    const int8_t *hand = Hands[1];
    // Rank of each card, a joker as code - 1 (52, 53), sorted: jokers last.
    int8_t k[HAND_SIZE];
    for (int i = 0; i < HAND_SIZE; ++i)
        k[i] = static_cast<int8_t>(IsJoker(hand[i]) ? hand[i] - 1 : CardRank(hand[i]));
    std::sort(k, k + HAND_SIZE);

    auto plainOfRank = [&](int h, int rank) {
        return hand[h] != CARD_NONE && !IsJoker(hand[h]) && CardRank(hand[h]) == rank;
    };

    // 1. Four of a kind, with a random fifth card.
    if (CountOf(k, k[3]) >= 4) {
        const int rank = k[3];
        FillForward(0, 3, [&](int h) { return plainOfRank(h, rank); });
        const int r = NextRandom() % 3;
        const int h = NthFree(r);
        if (h >= 0) Rows[1][4] = static_cast<int8_t>(h + 1);
    }

    // 2. Full house.
    {
        int a = 0, b = 0, c = 0;
        for (int8_t v : k) {
            if (v == k[1]) ++a;
            else if (v == k[3]) ++b;
            else if (v == k[5]) ++c;
        }
        int r1 = -1, r2 = -1;
        if (a + b >= 5) r1 = k[1], r2 = k[3];
        else if (a + c >= 5) r1 = k[1], r2 = k[5];
        else if (b + c >= 5) r1 = k[3], r2 = k[5];
        if (r1 >= 0)
            FillForward(0, 4, [&](int h) { return plainOfRank(h, r1) || plainOfRank(h, r2); });
    }

    // 3. Straight: the lowest chain of four links; an ace also follows a king.
    for (int s = 0; s < 4; ++s) {
        int cur = s, links = 0;
        for (int step = 0; step < 4; ++step) {
            for (int j = 0; j < HAND_SIZE; ++j) {
                if (k[j] == k[cur] + 1 || (s > 0 && links == 3 && k[cur] == 12 && k[j] == 0)) {
                    cur = j;
                    ++links;
                    break;
                }
            }
        }
        if (links < 4) continue;
        const int b = k[s];
        for (int t = 0; t < 5; ++t) {
            for (int h = 0; h < HAND_SIZE; ++h) {
                if (plainOfRank(h, b + t) || (t == 4 && s > 0 && b + 4 == 13 && plainOfRank(h, 0))) {
                    Rows[1][t] = static_cast<int8_t>(h + 1);
                    break;
                }
            }
        }
        break;
    }

    // 4. Flush: the first five of the first suit that has five.
    for (int u = 0; u < 4; ++u) {
        auto ofSuit = [&](int h) {
            return hand[h] != CARD_NONE && !IsJoker(hand[h]) && CardSuit(hand[h]) == u;
        };
        int n = 0;
        for (int h = 0; h < HAND_SIZE; ++h) n += ofSuit(h);
        if (n >= 5) {
            FillForward(0, 4, ofSuit);
            break;
        }
    }

    // 5. Nothing found: five cards at random.
    if (Rows[1][0] == 0) {
        for (int t = 0; t < 5; ++t) {
            const int h = NthFree(NextRandom() % (HAND_SIZE - t));
            if (h >= 0) Rows[1][t] = static_cast<int8_t>(h + 1);
        }
    }
}
