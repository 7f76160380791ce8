// round_end.cpp -- phase 5: the result cue, then the table is cleared; a
// spent deck empties both hands and is built again.
#include "match/match_state.h"

#include "app/shell.h"
#include "app/sound.h"

void ResultStep() {
    --SceneTimer;
    if (SceneTimer == 48) {
        PlayCue(Counts[0] > Counts[1] ? 20 : Counts[0] < Counts[1] ? 21 : 22);
    } else if (SceneTimer == 0) {
        for (auto &row : Rows)
            for (int8_t &c : row) c = CARD_NONE;
        Counts[0] = Counts[1] = 0;
        if (Deck[0] == CARD_NONE) {
            for (auto &hand : Hands)
                for (int8_t &c : hand) c = CARD_NONE;
            BuildDeck();
        }
        MatchPhase = 0;
    }
}
