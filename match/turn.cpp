// turn.cpp -- phase 1: choosing five cards, take-back, commit, and the
// command menu with its confirmations.  Input is read only while no
// countdown runs.
#include "match/match_state.h"

#include "app/input.h"
#include "app/places.h"
#include "app/settings.h"
#include "app/shell.h"
#include "app/sound.h"
#include "match/timers.h"

// Runs the player's turn one step at a time. PlayerTurnStep either lets ChoosingInput or MenuInput
// read the mouse, or lowers SceneTimer by one and calls the matching countdown handler. The input
// handlers start a timed sequence by loading SceneTimer, and the countdown handlers act when it
// reaches a set value, mostly putting it back to 0 so that input is read again. TurnMode picks the
// choosing or the menu pair. Until CommitRows runs, Rows holds hand slot numbers counted from 1,
// with 0 for an empty place.
static bool InHandCard(int i) { return PointerOn(PLACE_HAND_CARD + i); }

static bool OnSetButton() { return PointerOn(PLACE_SET); }

static bool OnMenuButton(int i) { return PointerOn(PLACE_MENU_BUTTON + i); }

static bool OnAnswer(int i, int j) { return PointerOn(PLACE_ANSWER + 2 * i + j); }

static void ChooseCard(int i) {
    int j = 0;
    while (j < ROW_SIZE && Rows[0][j] != 0) ++j;
    if (j == ROW_SIZE) return;
    // The card stays in Hands until the commit, so only this check stops one slot from being laid
    // twice.
    for (int8_t h : Rows[0])
        if (h == i + 1) return;
    PlayCue(CUE_SELECT);
    Rows[0][j] = static_cast<int8_t>(i + 1);
    // Each place counts down through its own stretch: the third card (j = 2) starts at 3 *
    // LAY_FRAMES and ChoosingCountdown ends it at 2 * LAY_FRAMES.
    SceneTimer = static_cast<int8_t>(LAY_FRAMES * (j + 1));
}

static void ChoosingInput() {
    const MouseData &m = MouseState;
    const ClickPlace &hand = Places[PLACE_HAND_CARD];
    if (m.y >= hand.y && m.y < hand.y + hand.h) {
        for (int i = 0; i < HAND_SIZE; ++i) {
            if (!InHandCard(i) || Hands[0][i] == CARD_NONE) continue;
            HoverItem = static_cast<int8_t>(i + 1);
            if (m.left == BUTTON_PRESSED) ChooseCard(i);
            break;
        }
    }
    PlayHoverCue(HOVER_CARD);

    if (m.left == BUTTON_PRESSED) {
        // Rows fill from the left, so a fifth entry means the row is complete.
        if (Rows[0][4] > 0 && OnSetButton()) {
            PlayCue(CUE_SET);
            SceneTimer = COMMIT_START;
            ChooseComputerRow();
        }
    } else if (m.right == BUTTON_PRESSED && Rows[0][0] > 0) {
        PlayCue(CUE_OUT);           // take the whole row back
        // The row keeps its entries during the countdown; ChoosingCountdown clears them at
        // TAKE_BACK_END.
        SceneTimer = TAKE_BACK_START;
    } else if (m.wheel > PrevWheel || m.right == BUTTON_PRESSED) {
        PlayCue(CUE_MENU);          // open the command menu
        TurnMode = TURN_MENU;
        SceneTimer = MENU_OPEN;
    }
}

static void MenuInput() {
    const MouseData &m = MouseState;
    for (int i = 0; i < 3; ++i) {
        if (OnMenuButton(i)) {
            HoverItem = static_cast<int8_t>(i + 1);
            if (m.left != BUTTON_PRESSED) continue;
            if (i < 2 && TurnMode == TURN_CONFIRM_TITLE + i) continue;   // its own confirmation is open
            PlayCue(CUE_DECIDE);
            if (i == 2) {
                SceneTimer = MENU_CLOSE;
            } else {
                // Must come before TurnMode changes, since it tests whether a confirmation was
                // already open.
                SceneTimer = TurnMode == TURN_MENU ? CONFIRM_OPEN : CONFIRM_SWITCH;
                TurnMode = static_cast<int8_t>(TURN_CONFIRM_TITLE + i);
            }
        } else if (TurnMode == TURN_CONFIRM_TITLE + i) {
            for (int j = 0; j < 2; ++j) {
                if (!OnAnswer(i, j)) continue;
                // Buttons take items 1 to 3, so the answers follow as 4 and 5 for the first
                // confirmation, 6 and 7 for the second.
                HoverItem = static_cast<int8_t>(4 + 2 * i + j);
                if (m.left == BUTTON_PRESSED) {
                    PlayCue(CUE_ANSWER);
                    SceneTimer = j == 1 ? CONFIRM_NO : (i == 0 ? LEAVE_YES : CLEAR_YES);
                }
            }
        }
    }
    PlayHoverCue(HOVER_CURSOR);
    // Closing overrides whatever the buttons set this frame.
    if (m.right == BUTTON_PRESSED || m.wheel < PrevWheel) {
        PlayCue(CUE_MENU);
        SceneTimer = MENU_CLOSE;
    }
}

// Both rows turn from hand slot numbers into cards; the hand slots empty.
static void CommitRows() {
    for (int s = 0; s < 2; ++s) {
        for (int k = 0; k < ROW_SIZE; ++k) {
            const int h = Rows[s][k];
            if (h < 1 || h > HAND_SIZE) continue;
            // Entry 3 takes the card in Hands[s][2]. This may run only once per row, as a second
            // pass would read cards as slot numbers.
            Rows[s][k] = Hands[s][h - 1];
            Hands[s][h - 1] = CARD_NONE;
        }
    }
}

// Laying, take-back, pause and commit share one counter, so their value ranges must stay apart.
// The fifth card ends at 4 * LAY_FRAMES and jumps to PAUSE_START instead of 0.
static void ChoosingCountdown() {
    const int t = SceneTimer;
    if (t == COMMIT_AT) {
        CommitRows();
        MatchPhase = PHASE_REVEAL;
        SceneTimer = 0;
    } else if (t == PAUSE_END) {
        SceneTimer = 0;             // pause after the fifth card
    } else if (t == TAKE_BACK_END) {
        for (int8_t &h : Rows[0]) h = 0;
        SceneTimer = 0;             // take-back done
    } else if (t < TAKE_BACK_END && t % LAY_FRAMES == 0) {
        // The fifth card runs on into the pause.
        SceneTimer = static_cast<int8_t>(t == LAY_FRAMES * (ROW_SIZE - 1) ? PAUSE_START : 0);
    }
}

static void MenuCountdown() {
    switch (SceneTimer) {
    case MENU_CLOSED:
        TurnMode = TURN_CHOOSE;     // menu closed
        SceneTimer = 0;
        break;
    case CONFIRM_OPENED:
    case CONFIRM_SWITCHED:
        SceneTimer = 0;             // confirmation opened or switched
        break;
    case CONFIRM_CLOSED:
        TurnMode = TURN_MENU;       // confirmation closed by no
        SceneTimer = 0;
        break;
    case CLEAR_DONE:
        for (int16_t &r : ComboRecord) r = 0;
        for (int16_t &r : TotalResults) r = 0;
        SceneTimer = 0;             // records cleared; the confirmation stays
        break;
    // Values between the marks just keep counting down.
    default:
        break;
    }
}

void PlayerTurnStep() {
    if (SceneTimer <= 0) {
        if (TurnMode == TURN_CHOOSE) ChoosingInput();
        else MenuInput();
        return;
    }
    // Lowered before the handlers look, so a starting value such as 3 * LAY_FRAMES is not mistaken
    // for an end mark.
    --SceneTimer;
    if (TurnMode == TURN_CHOOSE) ChoosingCountdown();
    else MenuCountdown();
}
