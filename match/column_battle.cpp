// column_battle.cpp -- one column fought: joker, the two over the joker,
// the suit cycle, the ace, the rank, else a tie.
#include "match/match_state.h"

#include "app/shell.h"
#include "app/sound.h"
#include "match/timers.h"

// Fights one column of the two rows and leaves the verdict in Counts, player at 0 and computer at
// 1. ResolveColumn clears both entries, Decide marks the winner, or both alike on a tie, and the
// larger entry picks the cue.
static void Decide(int a, int b) {
    if (IsJoker(a) && IsJoker(b)) {
        Counts[0] = Counts[1] = VERDICT_PLAIN;
        return;
    }
    if (IsJoker(a) || IsJoker(b)) {
        const int joker = IsJoker(a) ? 0 : 1;
        const int other = IsJoker(a) ? b : a;
        if (CardRank(other) == 1) Counts[1 - joker] = VERDICT_TWO;
        else Counts[joker] = VERDICT_PLAIN;
        return;
    }
    const int sa = CardSuit(a), sb = CardSuit(b);
    // Each suit beats the next one round: 3 beats 0, as (3 + 1) % 4 is 0.
    if ((sa + 1) % 4 == sb) {
        Counts[0] = static_cast<int8_t>(VERDICT_SUIT + sa);
        return;
    }
    if ((sb + 1) % 4 == sa) {
        Counts[1] = static_cast<int8_t>(VERDICT_SUIT + sb);
        return;
    }
    // Suits equal or two apart.
    const int ra = CardRank(a), rb = CardRank(b);
    // Rank 0 is the ace and beats even a king, 12; two aces fall through to the tie.
    if (ra == 0 && rb != 0) Counts[0] = VERDICT_PLAIN;
    else if (rb == 0 && ra != 0) Counts[1] = VERDICT_PLAIN;
    else if (ra > rb) Counts[0] = VERDICT_PLAIN;
    else if (rb > ra) Counts[1] = VERDICT_PLAIN;
    else Counts[0] = Counts[1] = VERDICT_PLAIN;
}

static int8_t VerdictCue(int8_t winner, int side) {
    if (winner == VERDICT_PLAIN) return side == 0 ? CUE_PLAYER_PLAIN : CUE_COMPUTER_PLAIN;
    if (winner == VERDICT_TWO) return side == 0 ? CUE_PLAYER_TWO : CUE_COMPUTER_TWO;
    return side == 0 ? CUE_PLAYER_SUIT : CUE_COMPUTER_SUIT;
}

void ResolveColumn(int column) {
    Counts[0] = Counts[1] = 0;
    Decide(Rows[0][column], Rows[1][column]);
    // At 24 frames a column, column 4 starts from 120, still within int8_t, and (120 - 1) / 24
    // gives the column back.
    SceneTimer = static_cast<int8_t>((column + 1) * BATTLE_FRAMES);
    if (Counts[0] > Counts[1]) PlayCue(VerdictCue(Counts[0], 0));
    else if (Counts[1] > Counts[0]) PlayCue(VerdictCue(Counts[1], 1));
    else PlayCue(CUE_COLUMN_TIE);
}
