// resolve.cpp -- phases 2 to 4: the reveal and combo check, the combo
// showdown with its sweep, the column battles and the count.
#include "match/match_state.h"

#include "app/settings.h"
#include "app/shell.h"
#include "app/sound.h"
#include "match/timers.h"

static bool HasJoker(const int8_t row[ROW_SIZE]) {
    for (int i = 0; i < ROW_SIZE; ++i)
        if (IsJoker(row[i])) return true;
    return false;
}

// The reveal ends at 80; without a combo the showdown is skipped at once.
constexpr int REVEAL_END = 80;

// Phase 2: a column turns over every 8 frames; at 75..79 the combos are
// tested strongest first, so Counts ends as the best combo of each row.
void RevealStep() {
    const int t = SceneTimer;
    if (t >= REVEAL_END) {
        MatchPhase = PHASE_SHOWDOWN;
        SceneTimer = (Counts[0] > 0 || Counts[1] > 0) ? SHOWDOWN_START : 0;
        return;
    }
    if (t <= REVEAL_STEP * (ROW_SIZE - 1) && t % REVEAL_STEP == 0) PlayCue(CUE_OPEN);
    if (t >= REVEAL_END - COMBO_STRAIGHT_FLUSH && t < REVEAL_END) {
        const int kind = REVEAL_END - t;    // 75 straight flush .. 79 flush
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
        // Every jump of the banner, 64, 56, 48 and 40.
        if (t > FLUSH_HIDE && t <= SHOWDOWN_START && t % FLUSH_JUMP == 0) return CUE_CHIME;
        return t == SHOWDOWN_EXIT ? CUE_SPARKLE : 0;
    case COMBO_STRAIGHT:
    case COMBO_FULL_HOUSE:
        return t == SHOWDOWN_START ? CUE_WHOOSH
             : t == SHOWDOWN_STAND ? CUE_SPARKLE
             : t == SHOWDOWN_EXIT  ? CUE_FLOURISH : 0;
    case COMBO_FOUR:
        return t == SHOWDOWN_START ? CUE_WHOOSH
             : t == SHOWDOWN_STAND ? CUE_SPARKLE
             : t == SHOWDOWN_EXIT  ? CUE_CHIME : 0;
    case COMBO_STRAIGHT_FLUSH:
        return t == SHOWDOWN_START ? CUE_CHIME
             : t == SHOWDOWN_STAND ? CUE_SPARKLE
             : t == SHOWDOWN_EXIT  ? CUE_FLOURISH : 0;
    default:
        return 0;
    }
}

// After a showdown, 22 frames before the count.
constexpr int SHOWDOWN_WAIT = -22;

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
    MatchPhase = PHASE_BATTLE;
    if (anyCombo) {
        Counts[0] = Counts[1] = 0;
        SceneTimer = SHOWDOWN_WAIT;
    } else {
        SceneTimer = 0;
    }
}

// Runs in the drawing pass, before side's banner: at t 8 a strictly higher
// combo removes the whole other row.
void ComboSweep(int side) {
    if (MatchPhase != PHASE_SHOWDOWN || SceneTimer != SWEEP_AT) return;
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
    MatchPhase = PHASE_RESULT;
    SceneTimer = RESULT_START;
}

// The count comes when the last column's battle ends, or after the wait
// that follows a showdown, which climbs to 0 and jumps here.
constexpr int COUNT_AT = (ROW_SIZE - 1) * BATTLE_FRAMES;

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
        SceneTimer = COUNT_AT;    // the wait after a showdown ends in the count
    }
    if (SceneTimer % BATTLE_FRAMES == 0) {
        Counts[0] = Counts[1] = 0;
        if (SceneTimer == COUNT_AT) FinalCount();
        else SceneTimer = 0;
    }
}

// Runs in the drawing pass: 8 frames after a battle the beaten card goes;
// after a tie both go.
void RemoveBeatenCards() {
    const int t = SceneTimer;
    if (MatchPhase != PHASE_BATTLE || t <= 0 || t % BATTLE_FRAMES != BATTLE_REMOVE) return;
    const int k = t / BATTLE_FRAMES;
    if (k >= ROW_SIZE) return;
    const bool beat0 = Counts[0] > 0, beat1 = Counts[1] > 0;
    if (beat0) Rows[1][k] = CARD_NONE;
    if (beat1) Rows[0][k] = CARD_NONE;
}
