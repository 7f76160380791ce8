// match_state.cpp -- the match fields, the deck, the match step and the way
// out of a match.
#include "match/match_state.h"

#include "app/settings.h"
#include "app/shell.h"
#include "app/sound.h"

int8_t Deck[DECK_SIZE];
int8_t Hands[2][HAND_SIZE];
int8_t Rows[2][ROW_SIZE];
int8_t Counts[2];
int8_t MatchPhase;
int8_t TurnMode;
int16_t MatchResults[3];
int8_t SwingTimer;
int16_t SwingAngle = -120;

// The deck needs no shuffle: every draw takes a random position.
void BuildDeck() {
    for (int i = 0; i < DECK_SIZE; ++i) Deck[i] = static_cast<int8_t>(i + 1);
}

void MatchReset() {
    for (auto &row : Rows)
        for (int8_t &c : row) c = 0;
    for (auto &hand : Hands)
        for (int8_t &c : hand) c = 0;
    for (int16_t &r : MatchResults) r = 0;
    Counts[0] = Counts[1] = 0;
    MatchPhase = PHASE_DEAL;
    TurnMode = TURN_CHOOSE;
    Scene = SceneTitle;
    SceneTimer = 0;
    if (BgmVolume > 0) ReleaseMusic();
}

// Records stop at the largest count they can hold rather than turning
// negative.
void CountRecord(int16_t &counter) {
    if (counter < INT16_MAX) ++counter;
}

// One frame of the match: the logic of the phase, then the whole table.
void MatchStep() {
    switch (MatchPhase) {
    case PHASE_DEAL: DealStep(); break;
    case PHASE_TURN: PlayerTurnStep(); break;
    case PHASE_REVEAL: RevealStep(); break;
    case PHASE_SHOWDOWN: ShowdownStep(); break;
    case PHASE_BATTLE: BattleStep(); break;
    case PHASE_RESULT: ResultStep(); break;
    default: break;
    }
    DrawTable();
}
