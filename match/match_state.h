// match_state.h -- the one set of fields of the running match, and the
// operations of its phases and of its drawing pass.
//
// The files of match/:
//
//   match_state.cpp    the fields, the deck, MatchStep and MatchReset
//   timers.h           the SceneTimer values the phases and the drawing share
//   deal.cpp           phase 0, dealing
//   turn.cpp           phase 1, the player's turn and the command menu
//   computer_row.cpp   the computer's row, chosen at the commit
//   resolve.cpp        phases 2 to 4: reveal, combo showdown, column battles
//   combo.cpp          the five combo tests
//   column_battle.cpp  one column fought
//   round_end.cpp      phase 5, the result and the clearing of the table
//   draw/table.cpp     the drawing pass, the hands, markers and rows
//   draw/effects.cpp   combo banners, battle burst, the round's result
//   draw/menu.cpp      the results plates, numbers and the command menu
//
// The match builds on app/ (draw.h, input.h, sound.h, settings.h, random.h,
// shell.h) and on nothing of scenes/.
#pragma once

#include <cstdint>

// Card codes: 0 none, 1..52 playing cards, 53 and 54 the jokers.
constexpr int8_t CARD_NONE = 0;
constexpr int8_t CARD_LAST_PLAIN = 52;
inline bool IsJoker(int c) { return c > CARD_LAST_PLAIN; }
inline int CardSuit(int c) { return (c - 1) / 13; }
inline int CardRank(int c) { return (c - 1) % 13; }   // 0 ace .. 12 king

constexpr int DECK_SIZE = 54;
constexpr int HAND_SIZE = 7;
constexpr int ROW_SIZE = 5;

// The phases of a round, in the order they run; after PHASE_RESULT the next
// deal begins.
enum : int8_t {
    PHASE_DEAL = 0,         // one card to each side every 17 frames
    PHASE_TURN = 1,         // the player lays a row; the computer chooses at the commit
    PHASE_REVEAL = 2,       // both rows turn over; the combos are tested
    PHASE_SHOWDOWN = 3,     // the higher combo sweeps the other row
    PHASE_BATTLE = 4,       // the columns are fought, then the cards left counted
    PHASE_RESULT = 5,       // the round's result, then the table is cleared
};

// Turn sub-states of phase 1.
enum : int8_t {
    TURN_CHOOSE = 0,
    TURN_MENU = 1,
    TURN_CONFIRM_TITLE = 2,
    TURN_CONFIRM_CLEAR = 3,
};

// Combo values; the larger beats the smaller.
enum : int8_t {
    COMBO_NONE = 0,
    COMBO_FLUSH = 1,
    COMBO_STRAIGHT = 2,
    COMBO_FULL_HOUSE = 3,
    COMBO_FOUR = 4,
    COMBO_STRAIGHT_FLUSH = 5,
};

// Verdicts of a column battle, held in Counts while the column is fought
// (0 for the loser); the burst of the drawing shows the suit and two wins.
enum : int8_t {
    VERDICT_PLAIN = 10,     // joker, ace or higher rank; both 10 on a tie
    VERDICT_SUIT = 11,      // + the winner's suit, 11..14
    VERDICT_TWO = 15,       // a two over the joker
};

// Side 0 is the player, side 1 the computer.

// The cards not yet dealt, packed at the front; CARD_NONE after them.
extern int8_t Deck[DECK_SIZE];

// Cards, or CARD_NONE for an empty hand slot.
extern int8_t Hands[2][HAND_SIZE];

// What a row slot holds depends on the phase:
//   phase 0 (PHASE_DEAL)  0 everywhere
//   phase 1 (PHASE_TURN)  hand-slot numbers 1..7 of the cards laid, 0 for a
//                         free slot; the computer's five are written when the
//                         set button is clicked, and at COMMIT_AT both rows
//                         turn into the cards (the hand slots empty)
//   phases 2 to 5         cards (CARD_NONE once swept or beaten); emptied at
//                         the end of phase 5
extern int8_t Rows[2][ROW_SIZE];

// Counts holds one value per side, and what it means depends on the phase:
//   phase 0 (PHASE_DEAL)      the hand slot the last card was dealt to
//   phase 1 (PHASE_TURN)      0
//   phases 2, 3 (REVEAL,      the combo of the row, COMBO_NONE..
//     SHOWDOWN)               COMBO_STRAIGHT_FLUSH, found at the reveal
//   phase 4 (PHASE_BATTLE)    0 between columns; while a column is fought
//                             the verdict of each side (column_battle.cpp:
//                             0 for the loser, both VERDICT_PLAIN on a tie);
//                             at the count, the cards left in each row
//   phase 5 (PHASE_RESULT)    the cards left, which decide the round
extern int8_t Counts[2];

extern int8_t MatchPhase;
extern int8_t TurnMode;

// Rounds won, lost and drawn in this match; the all-time ones and the combo
// records are kept with the settings (app/settings.h).
extern int16_t MatchResults[3];
// SceneTimer lives with the scene state (app/shell.h).

// Marker swing, the only drawing state kept between frames.
extern int8_t SwingTimer;
extern int16_t SwingAngle;

void BuildDeck();
void MatchReset();
void MatchStep();

// Adds one to a record counter, stopping at the largest 16-bit value.
void CountRecord(int16_t &counter);

// Phase logic: phases 2 to 4 share resolve.cpp.
void DealStep();            // phase 0, deal.cpp
void PlayerTurnStep();      // phase 1, turn.cpp
void ChooseComputerRow();   // computer_row.cpp
void RevealStep();          // phase 2
void ShowdownStep();        // phase 3
void BattleStep();          // phase 4
void ResultStep();          // phase 5, round_end.cpp

bool CheckCombo(int kind, const int8_t row[ROW_SIZE]);   // combo.cpp
void ResolveColumn(int column);                          // column_battle.cpp

// Changes of state that happen inside the drawing pass.
void ComboSweep(int side);  // phase 3, t 8: the side with the higher combo sweeps
void RemoveBeatenCards();   // phase 4, t mod 24 = 16

// The drawing pass and its steps.
void DrawBackPanel();
void DrawTable();
void DrawResultsPlates();   // step 1
void DrawHands();           // step 2
void DrawMarkers();         // step 3
void DrawRows();            // step 4
void DrawComboBanners();    // step 5
void DrawBattleBurst();     // step 6
void DrawRoundResult();     // step 7
void DrawCommandMenu();     // step 8
void DrawNumber(int16_t value, int x0, int y, int alpha);
