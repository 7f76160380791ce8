// deal.cpp -- phase 0: one card to each side every 17 frames until the
// player's hand holds seven.
#include "match/match_state.h"

#include "app/random.h"
#include "app/shell.h"
#include "app/sound.h"
#include "match/timers.h"

static int CardsInDeck() {
    int n = 0;
    while (n < DECK_SIZE && Deck[n] != CARD_NONE) ++n;
    return n;
}

static bool HandFull(int side) {
    for (int8_t c : Hands[side])
        if (c == CARD_NONE) return false;
    return true;
}

void DealStep() {
    if (SceneTimer > 0) {
        if (--SceneTimer == 0 && HandFull(0)) {
            Counts[0] = Counts[1] = 0;
            MatchPhase = PHASE_TURN;
        }
        return;
    }

    int left = CardsInDeck();
    for (int side = 0; side < 2; ++side) {
        if (left <= 0) break;
        const int r = NextRandom() % left;
        int slot = 0;
        while (slot < HAND_SIZE && Hands[side][slot] != CARD_NONE) ++slot;
        if (slot == HAND_SIZE) break;
        PlayCue(CUE_OPEN);
        Hands[side][slot] = Deck[r];
        Counts[side] = static_cast<int8_t>(slot);
        // Keep the deck packed at the front.
        for (int i = r; i < left - 1; ++i) Deck[i] = Deck[i + 1];
        Deck[--left] = CARD_NONE;
    }
    SceneTimer = DEAL_WAIT;
}
