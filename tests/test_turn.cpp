// The player's turn: hit areas, countdowns, take-back, commit, the menu.
#include "match_fixture.h"

namespace {

class Turn : public MatchTable {
protected:
    // Slot i of the player's hand holds card i + 1, and the computer's cards are 20 to 26, so a
    // card's code tells whose it is. Phase 1 with the timer at 0 means the turn accepts input at
    // once.
    void SetUp() override {
        MatchTable::SetUp();
        for (int i = 0; i < 7; ++i) {
            Hands[0][i] = static_cast<int8_t>(i + 1);
            Hands[1][i] = static_cast<int8_t>(20 + i);
        }
        MatchPhase = 1;
        SceneTimer = 0;
    }

    // A press in one frame, released in the next; returns the sounds of the press frame.
    std::vector<std::string> Click(int x, int y, int button = 1) {
        // One frame runs, with the button down. The release is only set up here and is seen by
        // whichever frame the test runs next, so a timer read straight after Click still has its
        // starting value.
        Mouse(x, y, button);
        auto played = Frame();
        Mouse(x, y, 0);
        return played;
    }

    // The wheel argument is a running total, so delta is added to the current one. The second call
    // passes that same total again.
    std::vector<std::string> Wheel(int delta) {
        Mouse(MouseState.x, MouseState.y, held, MouseState.wheel + delta);
        auto played = Frame();
        Mouse(MouseState.x, MouseState.y, held, MouseState.wheel);
        return played;
    }

    // Frames until the timer is back to 0 (input live again).
    int Countdown() {
        // The limit of 500 ends the loop if the timer never gets to 0; a test that compares the
        // count then fails instead of hanging.
        int n = 0;
        while (SceneTimer > 0 && n < 500) {
            Frame();
            ++n;
        }
        return n;
    }

    void LayFive() {
        for (int i = 0; i < 5; ++i) {
            Click(110 + 64 * i, 400);
            Countdown();
        }
    }
};

}  // namespace

TEST_F(Turn, HandCardEdges) {
    struct Case { int x, y, slot; };   // slot -1: nothing chosen
    // Cards are 48 wide and 64 high, one every 64 pixels from x = 104, with the right and bottom
    // bounds excluded. Slot 6 starts at 104 + 6 * 64 = 488, so 535 is its last column. Columns 152
    // to 167 are the gap after slot 0.
    const Case cases[] = {
        {104, 384, 0}, {151, 447, 0}, {152, 400, -1}, {160, 400, -1}, {104, 448, -1},
        {104, 383, -1}, {168, 400, 1}, {535, 400, 6}, {536, 400, -1}, {103, 400, -1},
    };
    for (const Case &c : cases) {
        // Starts each case with an empty row and a timer of 0, since a card laid by the case
        // before would block or shift the next.
        SetUp();
        const auto played = Click(c.x, c.y);
        if (c.slot < 0) {
            EXPECT_EQ(Rows[0][0], 0) << c.x << "," << c.y;
            EXPECT_TRUE(played.empty()) << c.x << "," << c.y;
        } else {
            // A row holds slot numbers counted from 1, because 0 marks an empty place.
            EXPECT_EQ(Rows[0][0], c.slot + 1) << c.x << "," << c.y;
            EXPECT_EQ(played, std::vector<std::string>{Sound("select")});
            EXPECT_EQ(PrevHoverItem, c.slot + 1);
        }
    }
}

TEST_F(Turn, EmptyHandSlotTakesNoClick) {
    Hands[0][3] = 0;
    // x = 300 lies in slot 3, which covers 296 to 343, so the click lands on the place just
    // emptied.
    Click(300, 400);
    EXPECT_EQ(Rows[0][0], 0);
}

TEST_F(Turn, SameCardTwiceChosenOnce) {
    EXPECT_EQ(Click(120, 400).size(), 1u);
    EXPECT_EQ(Countdown(), 8);
    // The second press must leave no trace: no sound, no second entry in the row and no new
    // countdown.
    EXPECT_TRUE(Click(120, 400).empty());
    EXPECT_EQ(Rows[0][0], 1);
    EXPECT_EQ(Rows[0][1], 0);
    EXPECT_EQ(SceneTimer, 0);
}

TEST_F(Turn, CountdownsLastTheirFrames) {
    // Card j: 8 frames; the fifth runs on into the 16-frame pause.
    for (int j = 0; j < 5; ++j) {
        Click(110 + 64 * j, 400);
        // The starting value depends on the card, but the wait doesn't grow with it: the second
        // card starts at 16 and input is live again after 8 frames, not 16.
        EXPECT_EQ(SceneTimer, 8 * (j + 1));
        EXPECT_EQ(Countdown(), j < 4 ? 8 : 24) << j;
    }
    // Input during a countdown is ignored and sets no hover item.
    SetUp();
    Click(110, 400);
    Mouse(180, 400, 1);
    Frame();
    EXPECT_EQ(Rows[0][1], 0);
    EXPECT_EQ(HoverItem, 0);
    EXPECT_EQ(PrevHoverItem, 1);
}

TEST_F(Turn, TakeBackClearsTheWholeRow) {
    Click(110, 400);
    Countdown();
    Click(174, 400);
    Countdown();
    const auto played = Click(300, 300, 2);
    EXPECT_EQ(played, std::vector<std::string>{Sound("out")});
    EXPECT_EQ(SceneTimer, 64);
    // The cards stay in the row for 15 frames and go on the sixteenth, together with the timer's
    // return to 0.
    for (int i = 0; i < 15; ++i) {
        Frame();
        EXPECT_EQ(Rows[0][0], 1) << i;
    }
    Frame();
    EXPECT_EQ(SceneTimer, 0);
    for (int8_t h : Rows[0]) EXPECT_EQ(h, 0);
    EXPECT_EQ(TurnMode, 0);
}

TEST_F(Turn, SetButtonNeedsAFullRow) {
    for (int i = 0; i < 4; ++i) {
        Click(110 + 64 * i, 400);
        Countdown();
    }
    // With four cards laid, a press inside the button is silent and starts no countdown.
    EXPECT_TRUE(Click(300, 220).empty());
    EXPECT_EQ(SceneTimer, 0);
    Click(110 + 64 * 4, 400);
    Countdown();
    // Set button edges: [280, 360) x [200, 280).
    EXPECT_TRUE(Click(360, 220).empty());
    EXPECT_TRUE(Click(300, 280).empty());
    EXPECT_EQ(Click(280, 200), std::vector<std::string>{Sound("set")});
    EXPECT_EQ(SceneTimer, 96);
    // The computer chose at the click.
    for (int8_t h : Rows[1]) EXPECT_GT(h, 0);
    EXPECT_EQ(MatchPhase, 1);
    int frames = 0;
    while (MatchPhase == 1 && frames < 100) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 16);
    EXPECT_EQ(MatchPhase, 2);
    // The commit replaces the slot numbers in the rows with card codes and empties those hand
    // slots. The player's numbers look the same before and after, as slot k + 1 held card k + 1.
    // The computer's row shows the change: slots end at 7, its cards start at 20.
    for (int k = 0; k < 5; ++k) EXPECT_EQ(Rows[0][k], k + 1);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(Hands[0][k], 0);
    EXPECT_EQ(Hands[0][5], 6);
    EXPECT_EQ(Hands[0][6], 7);
    int handLeft = 0;
    for (int8_t c : Hands[1]) handLeft += c != 0;
    EXPECT_EQ(handLeft, 2);
    for (int8_t c : Rows[1]) EXPECT_GE(c, 20);
}

TEST_F(Turn, MenuOpensAndCloses) {
    // Wheel back while choosing does nothing; forward opens.
    EXPECT_TRUE(Wheel(-120).empty());
    EXPECT_EQ(TurnMode, 0);
    EXPECT_EQ(Wheel(120), std::vector<std::string>{Sound("menu")});
    EXPECT_EQ(TurnMode, 1);
    EXPECT_EQ(Countdown(), 16);
    EXPECT_EQ(Wheel(-120), std::vector<std::string>{Sound("menu")});
    EXPECT_EQ(SceneTimer, 32);
    EXPECT_EQ(Countdown(), 16);
    EXPECT_EQ(TurnMode, 0);
    // The right button with an empty row opens it; close button 2 closes it.
    Click(10, 10, 2);
    // Opening sets the mode on the frame of the press; the countdown after it only holds back
    // input.
    EXPECT_EQ(TurnMode, 1);
    Countdown();
    EXPECT_EQ(Click(420, 400), std::vector<std::string>{Sound("decide")});
    EXPECT_EQ(SceneTimer, 32);
    EXPECT_EQ(Countdown(), 16);
    EXPECT_EQ(TurnMode, 0);
}

TEST_F(Turn, MenuButtonEdgesAndConfirmations) {
    Click(10, 10, 2);
    Countdown();
    struct Case { int x, y; bool hit; };
    // Each point lies exactly on one bound of button 0, whose area is 160 < x < 240 and 392 < y <
    // 420, all bounds excluded.
    for (Case c : {Case{160, 400, false}, Case{240, 400, false}, Case{161, 392, false},
                   Case{161, 420, false}}) {
        EXPECT_TRUE(Click(c.x, c.y).empty()) << c.x << "," << c.y;
        EXPECT_EQ(TurnMode, 1);
    }
    // Button 0 opens its confirmation in 8 frames.
    EXPECT_EQ(Click(161, 400), std::vector<std::string>{Sound("decide")});
    EXPECT_EQ(TurnMode, 2);
    EXPECT_EQ(SceneTimer, 40);
    EXPECT_EQ(Countdown(), 8);
    // Its own button again: no cue, nothing changes.
    EXPECT_TRUE(Click(200, 400).empty());
    EXPECT_EQ(SceneTimer, 0);
    // Button 1 switches in 8 frames.
    Click(300, 400);
    EXPECT_EQ(TurnMode, 3);
    EXPECT_EQ(SceneTimer, 48);
    EXPECT_EQ(Countdown(), 8);
    // Answer no of clear records: (330, 370) x (436, 464); 8 frames back to the menu.
    EXPECT_TRUE(Click(330, 450).empty());
    EXPECT_EQ(Click(331, 450), std::vector<std::string>{Sound("decide")});
    EXPECT_EQ(SceneTimer, 56);
    EXPECT_EQ(Countdown(), 8);
    EXPECT_EQ(TurnMode, 1);
}

TEST_F(Turn, ClearRecordsKeepsTheMatchResults) {
    for (int16_t &r : ComboRecord) r = 3;
    for (int16_t &r : TotalResults) r = 4;
    MatchResults[0] = 2;
    Click(10, 10, 2);
    Countdown();
    Click(300, 400);
    Countdown();
    Click(280, 450);    // yes
    EXPECT_EQ(SceneTimer, 80);
    // The records survive 15 frames and are cleared on the sixteenth. The confirmation stays open
    // afterwards, so the mode is still 3.
    for (int i = 0; i < 15; ++i) Frame();
    EXPECT_EQ(TotalResults[0], 4);
    Frame();
    EXPECT_EQ(SceneTimer, 0);
    for (int16_t r : ComboRecord) EXPECT_EQ(r, 0);
    for (int16_t r : TotalResults) EXPECT_EQ(r, 0);
    EXPECT_EQ(MatchResults[0], 2);
    EXPECT_EQ(TurnMode, 3);
}

TEST_F(Turn, ReturnToTitleAfterFortySixFrames) {
    MatchResults[1] = 5;
    TotalResults[1] = 9;
    Click(110, 400);
    Countdown();
    Click(10, 10, 2);   // the row holds a card: this takes it back
    Countdown();
    Click(10, 10, 2);
    Countdown();
    Click(170, 400);
    Countdown();
    Click(160, 450);    // yes
    EXPECT_EQ(SceneTimer, 127);
    // The press frame already ran inside Click and is not among the 46.
    int frames = 0;
    while (Scene == SceneMatch && frames < 100) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 46);
    EXPECT_EQ(Scene, SceneTitle);
    // A timer of 0 makes the title start from its entry frame. The match results and the hand are
    // wiped on the way out, while the totals stay.
    EXPECT_EQ(SceneTimer, 0);
    EXPECT_EQ(MatchPhase, 0);
    EXPECT_EQ(TurnMode, 0);
    EXPECT_EQ(MatchResults[1], 0);
    EXPECT_EQ(TotalResults[1], 9);
    for (int8_t c : Hands[0]) EXPECT_EQ(c, 0);
}
