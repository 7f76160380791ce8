// round_end.cpp -- phase 5: the result cue, then the table is cleared; a
// spent deck empties both hands and is built again.
#include "match/match_state.h"

#include "app/shell.h"
#include "app/sound.h"
#include "match/timers.h"

void ResultStep() {
    --SceneTimer;
    if (SceneTimer == RESULT_CUE) {
        PlayCue(Counts[0] > Counts[1] ? CUE_WIN : Counts[0] < Counts[1] ? CUE_LOSE : CUE_DRAW);
    } else if (SceneTimer == 0) {
        for (auto &row : Rows)
            for (int8_t &c : row) c = CARD_NONE;
        Counts[0] = Counts[1] = 0;
        if (Deck[0] == CARD_NONE) {
            for (auto &hand : Hands)
                for (int8_t &c : hand) c = CARD_NONE;
            BuildDeck();
        }
        MatchPhase = PHASE_DEAL;
    }
}
