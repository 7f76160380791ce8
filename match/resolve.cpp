// resolve.cpp -- phases 2 to 4: the reveal and combo check, the combo
// showdown with its sweep, the column battles and the count.
#include "match/match_state.h"

#include "app/shell.h"
#include "app/sound.h"

static bool HasJoker(const int8_t row[ROW_SIZE]) {
    for (int i = 0; i < ROW_SIZE; ++i)
        if (IsJoker(row[i])) return true;
    return false;
}

// Phase 2: a column turns over every 8 frames; at 75..79 the combos are
// tested strongest first, so Counts ends as the best combo of each row.
void RevealStep() {
    const int t = SceneTimer;
    if (t >= 80) {
        MatchPhase = 3;
        SceneTimer = (Counts[0] > 0 || Counts[1] > 0) ? 64 : 0;
        return;
    }
    if (t <= 32 && t % 8 == 0) PlayCue(8);
    if (t >= 75 && t <= 79) {
        const int kind = 80 - t;    // 75 straight flush .. 79 flush
        for (int s = 0; s < 2; ++s)
            if (Counts[s] == 0 && !HasJoker(Rows[s]) && CheckCombo(kind, Rows[s]))
                Counts[s] = static_cast<int8_t>(kind);
    }
    ++SceneTimer;
}

// The sting of the stronger combo, by timer value.
static int8_t ShowdownCue(int combo, int t) {
    switch (combo) {
    case COMBO_FLUSH:
        if (t == 64 || t == 56 || t == 48 || t == 40) return 18;
        return t == 16 ? 16 : 0;
    case COMBO_STRAIGHT:
    case COMBO_FULL_HOUSE:
        return t == 64 ? 17 : t == 48 ? 16 : t == 16 ? 19 : 0;
    case COMBO_FOUR:
        return t == 64 ? 17 : t == 48 ? 16 : t == 16 ? 18 : 0;
    case COMBO_STRAIGHT_FLUSH:
        return t == 64 ? 18 : t == 48 ? 16 : t == 16 ? 19 : 0;
    default:
        return 0;
    }
}

// Phase 3.
void ShowdownStep() {
    const bool anyCombo = Counts[0] > 0 || Counts[1] > 0;
    if (anyCombo) {
        const int c = Counts[0] > Counts[1] ? Counts[0] : Counts[1];
        if (const int8_t cue = ShowdownCue(c, SceneTimer)) PlayCue(cue);
    }
    --SceneTimer;
    if (SceneTimer > 0) return;
    // The player's combo counts whether it won, tied or lost.
    if (Counts[0] > 0) CountRecord(ComboRecord[Counts[0] - 1]);
    MatchPhase = 4;
    if (anyCombo) {
        Counts[0] = Counts[1] = 0;
        SceneTimer = -22;
    } else {
        SceneTimer = 0;
    }
}

// Runs in the drawing pass, before side's banner: at t 8 a strictly higher
// combo removes the whole other row.
void ComboSweep(int side) {
    if (MatchPhase != 3 || SceneTimer != 8) return;
    if (Counts[side] <= Counts[1 - side]) return;
    for (int8_t &c : Rows[1 - side]) c = CARD_NONE;
}

static int CardsLeft(int side) {
    int n = 0;
    for (int8_t c : Rows[side]) n += c != CARD_NONE;
    return n;
}

static void FinalCount() {
    Counts[0] = static_cast<int8_t>(CardsLeft(0));
    Counts[1] = static_cast<int8_t>(CardsLeft(1));
    const int result = Counts[0] > Counts[1] ? 0 : Counts[0] < Counts[1] ? 1 : 2;
    CountRecord(MatchResults[result]);
    CountRecord(TotalResults[result]);
    MatchPhase = 5;
    SceneTimer = 64;
}

// Phase 4: a column every 25 frames, then the count at 96.
void BattleStep() {
    if (SceneTimer == 0) {
        for (int i = 0; i < ROW_SIZE; ++i) {
            if (Rows[0][i] != CARD_NONE && Rows[1][i] != CARD_NONE) {
                ResolveColumn(i);
                return;
            }
        }
        FinalCount();   // no column left to fight
        return;
    }
    if (SceneTimer > 0) {
        --SceneTimer;
    } else if (++SceneTimer == 0) {
        SceneTimer = 96;    // the wait after a showdown ends in the count
    }
    if (SceneTimer % 24 == 0) {
        Counts[0] = Counts[1] = 0;
        if (SceneTimer == 96) FinalCount();
        else SceneTimer = 0;
    }
}

// Runs in the drawing pass: 8 frames after a battle the beaten card goes;
// after a tie both go.
void RemoveBeatenCards() {
    const int t = SceneTimer;
    if (MatchPhase != 4 || t <= 0 || t % 24 != 16) return;
    const int k = t / 24;
    if (k >= ROW_SIZE) return;
    const bool beat0 = Counts[0] > 0, beat1 = Counts[1] > 0;
    if (beat0) Rows[1][k] = CARD_NONE;
    if (beat1) Rows[0][k] = CARD_NONE;
}
