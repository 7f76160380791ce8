// match_state.h -- the one set of fields of the running match.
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

extern int8_t Deck[DECK_SIZE];
extern int8_t Hands[2][HAND_SIZE];
extern int8_t Rows[2][ROW_SIZE];
extern int8_t Counts[2];
extern int8_t MatchPhase;
extern int8_t TurnMode;
extern int16_t ComboRecord[5];
extern int16_t MatchResults[3];
extern int16_t TotalResults[3];
// SceneTimer lives with the scene controller (app/shell.h).

// Marker swing, the only drawing state kept between frames.
extern int8_t SwingTimer;
extern int16_t SwingAngle;

void BuildDeck();
void MatchReset();
void MatchStep();

// Adds one to a record counter, stopping at the largest 16-bit value.
void CountRecord(int16_t &counter);

// Phase logic (one file each).
void DealStep();            // phase 0
void PlayerTurnStep();      // phase 1
void ChooseComputerRow();
void RevealStep();          // phase 2
void ShowdownStep();        // phase 3
void BattleStep();          // phase 4
void ResultStep();          // phase 5

bool CheckCombo(int kind, const int8_t row[ROW_SIZE]);
void ResolveColumn(int column);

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

// The one pseudo-random sequence of the deal and the computer's choice.
void SeedRandom(uint32_t seed);
int NextRandom();           // 0..32767
