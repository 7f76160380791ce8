// combo.cpp -- the five combo tests on a row of five cards (no jokers).
#include "match/match_state.h"

#include <algorithm>

static void SortedRanks(const int8_t row[ROW_SIZE], int8_t r[ROW_SIZE]) {
    for (int i = 0; i < ROW_SIZE; ++i) r[i] = static_cast<int8_t>(CardRank(row[i]));
    std::sort(r, r + ROW_SIZE);
}

static bool Consecutive(const int8_t *v, int from, int to) {
    for (int i = from + 1; i <= to; ++i)
        if (v[i] != v[i - 1] + 1) return false;
    return true;
}

bool CheckCombo(int kind, const int8_t row[ROW_SIZE]) {
    int8_t r[ROW_SIZE];
    switch (kind) {
    case COMBO_STRAIGHT_FLUSH: {
        int8_t v[ROW_SIZE];
        for (int i = 0; i < ROW_SIZE; ++i) v[i] = static_cast<int8_t>(row[i] - 1);
        std::sort(v, v + ROW_SIZE);
        // An ace may also stand below ten-jack-queen-king of its suit.
        return v[0] / 13 == v[4] / 13 && Consecutive(v, 1, 4) &&
               (v[0] == v[1] - 1 || v[0] == v[4] - 12);
    }
    case COMBO_FOUR:
        SortedRanks(row, r);
        return r[0] == r[3] || r[1] == r[4];
    case COMBO_FULL_HOUSE:
        SortedRanks(row, r);
        return r[0] == r[1] && r[3] == r[4] && (r[2] == r[1] || r[2] == r[3]);
    case COMBO_STRAIGHT:
        SortedRanks(row, r);
        // Ace low or ace high; no wrap-around past the king.
        return Consecutive(r, 1, 4) && (r[0] == r[1] - 1 || (r[0] == 0 && r[4] == 12));
    case COMBO_FLUSH:
        for (int i = 1; i < ROW_SIZE; ++i)
            if (CardSuit(row[i]) != CardSuit(row[0])) return false;
        return true;
    default:
        return false;
    }
}
