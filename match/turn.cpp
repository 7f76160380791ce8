// turn.cpp -- phase 1: choosing five cards, take-back, commit, and the
// command menu with its confirmations.  Input is read only while no
// countdown runs.
#include "match/match_state.h"

#include "app/shell.h"
#include "app/sound.h"

static bool InHandCard(int i) {
    const int x = MouseState.x, y = MouseState.y;
    return x >= 104 + 64 * i && x < 152 + 64 * i && y >= 384 && y < 448;
}

static bool OnSetButton() {
    const int x = MouseState.x, y = MouseState.y;
    return x >= 280 && x < 360 && y >= 200 && y < 280;
}

static bool OnMenuButton(int i) {
    const int x = MouseState.x, y = MouseState.y;
    return x > 160 + 120 * i && x < 240 + 120 * i && y > 392 && y < 420;
}

static bool OnAnswer(int i, int j) {
    const int k = 2 * i + j;
    const int x = MouseState.x, y = MouseState.y;
    return x > 150 + 60 * k && x < 190 + 60 * k && y > 436 && y < 464;
}

static void ChooseCard(int i) {
    int j = 0;
    while (j < ROW_SIZE && Rows[0][j] != 0) ++j;
    if (j == ROW_SIZE) return;
    for (int8_t h : Rows[0])
        if (h == i + 1) return;
    PlayCue(5);
    Rows[0][j] = static_cast<int8_t>(i + 1);
    SceneTimer = static_cast<int8_t>(8 * (j + 1));
}

static void ChoosingInput() {
    const MouseData &m = MouseState;
    if (m.y >= 384 && m.y < 448) {
        for (int i = 0; i < HAND_SIZE; ++i) {
            if (!InHandCard(i) || Hands[0][i] == CARD_NONE) continue;
            HoverItem = static_cast<int8_t>(i + 1);
            if (m.left == BUTTON_PRESSED) ChooseCard(i);
            break;
        }
    }
    PlayHoverCue(HOVER_CARD);

    if (m.left == BUTTON_PRESSED) {
        if (Rows[0][4] > 0 && OnSetButton()) {
            PlayCue(6);
            SceneTimer = 96;
            ChooseComputerRow();
        }
    } else if (m.right == BUTTON_PRESSED && Rows[0][0] > 0) {
        PlayCue(7);                 // take the whole row back
        SceneTimer = 64;
    } else if (m.wheel > PrevWheel || m.right == BUTTON_PRESSED) {
        PlayCue(3);                 // open the command menu
        TurnMode = TURN_MENU;
        SceneTimer = 16;
    }
}

static void MenuInput() {
    const MouseData &m = MouseState;
    for (int i = 0; i < 3; ++i) {
        if (OnMenuButton(i)) {
            HoverItem = static_cast<int8_t>(i + 1);
            if (m.left != BUTTON_PRESSED) continue;
            if (i < 2 && TurnMode == i + 2) continue;   // its own confirmation is open
            PlayCue(1);
            if (i == 2) {
                SceneTimer = 32;                        // close
            } else {
                SceneTimer = TurnMode == TURN_MENU ? 40 : 48;   // open, or switch
                TurnMode = static_cast<int8_t>(i + 2);
            }
        } else if (TurnMode == i + 2) {
            for (int j = 0; j < 2; ++j) {
                if (!OnAnswer(i, j)) continue;
                HoverItem = static_cast<int8_t>(4 + 2 * i + j);
                if (m.left == BUTTON_PRESSED) {
                    PlayCue(4);
                    SceneTimer = j == 1 ? 56 : (i == 0 ? 127 : 80);
                }
            }
        }
    }
    PlayHoverCue(HOVER_CURSOR);
    // Closing overrides whatever the buttons set this frame.
    if (m.right == BUTTON_PRESSED || m.wheel < PrevWheel) {
        PlayCue(3);
        SceneTimer = 32;
    }
}

// Both rows turn from hand slot numbers into cards; the hand slots empty.
static void CommitRows() {
    for (int s = 0; s < 2; ++s) {
        for (int k = 0; k < ROW_SIZE; ++k) {
            const int h = Rows[s][k];
            if (h < 1 || h > HAND_SIZE) continue;
            Rows[s][k] = Hands[s][h - 1];
            Hands[s][h - 1] = CARD_NONE;
        }
    }
}

static void ChoosingCountdown() {
    const int t = SceneTimer;
    if (t == 80) {
        CommitRows();
        MatchPhase = 2;
        SceneTimer = 0;
    } else if (t == 64) {
        SceneTimer = 0;             // pause after the fifth card
    } else if (t == 48) {
        for (int8_t &h : Rows[0]) h = 0;
        SceneTimer = 0;             // take-back done
    } else if (t < 48 && t % 8 == 0) {
        SceneTimer = t == 32 ? 80 : 0;   // the fifth card runs on into the pause
    }
}

static void MenuCountdown() {
    switch (SceneTimer) {
    case 16:
        TurnMode = TURN_CHOOSE;     // menu closed
        SceneTimer = 0;
        break;
    case 32:
    case 40:
        SceneTimer = 0;             // confirmation opened or switched
        break;
    case 48:
        TurnMode = TURN_MENU;       // confirmation closed by no
        SceneTimer = 0;
        break;
    case 64:
        for (int16_t &r : ComboRecord) r = 0;
        for (int16_t &r : TotalResults) r = 0;
        SceneTimer = 0;             // records cleared; the confirmation stays
        break;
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
    --SceneTimer;
    if (TurnMode == TURN_CHOOSE) ChoosingCountdown();
    else MenuCountdown();
}
