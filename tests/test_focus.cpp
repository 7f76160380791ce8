// The keyboard's and the pad's focus: its moves on every screen, and the
// mouse record it makes, fed to the game itself to see the click taken,
// dropped where the game would drop it, and the real mouse winning back.
#include "app/places.h"
#include "platform/focus.h"
#include "platform/internal.h"
#include "reset_game.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The focus's keys, short for the tables.
constexpr uintptr_t K_BACK = FOCUS_KEY_BACK, K_TAB = FOCUS_KEY_TAB, K_RETURN = FOCUS_KEY_RETURN,
                    K_SPACE = FOCUS_KEY_SPACE, K_END = FOCUS_KEY_END, K_HOME = FOCUS_KEY_HOME,
                    K_LEFT = FOCUS_KEY_LEFT, K_UP = FOCUS_KEY_UP, K_RIGHT = FOCUS_KEY_RIGHT,
                    K_DOWN = FOCUS_KEY_DOWN;
constexpr uintptr_t SHIFT_TAB = 0x1009;   // the tables' way of writing Shift+Tab

class Focus : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGame();
        FocusReset();
        FocusEnable(true);
    }
    void TearDown() override {
        FocusEnable(false);
        FocusReset();
    }

    void Key(uintptr_t k) {
        if (k == SHIFT_TAB) FocusKey(K_TAB, true);
        else FocusKey(k, false);
    }

    // One frame as the frame loop runs it: the live mouse (standing still
    // at `live`), the focus's record, the scene.
    LiveInput Frame() {
        LiveInput in;
        in.x = liveX, in.y = liveY, in.buttons = liveButtons, in.wheel = liveWheel;
        FocusFrame(&in);
        TestMouse(in.x, in.y, in.buttons, in.wheel);
        HoverItem = 0;
        GameFrame(SceneStep);
        return in;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }

    void LiveTitle() {
        Scene = SceneTitle;
        SceneTimer = TITLE_LIVE;
    }
    void LiveOptions() {
        Scene = SceneOptions;
        SceneTimer = 16;
    }
    // A dealt hand in phase 1 waiting for its first card.
    void IdleTurn() {
        Scene = SceneMatch;
        MatchPhase = PHASE_TURN;
        TurnMode = TURN_CHOOSE;
        SceneTimer = 0;
        for (int i = 0; i < HAND_SIZE; ++i) Hands[0][i] = Hands[1][i] = static_cast<int8_t>(i + 1);
    }
    void FullRow() {
        for (int j = 0; j < ROW_SIZE; ++j) Rows[0][j] = static_cast<int8_t>(j + 1);
    }

    int32_t liveX = 600, liveY = 20, liveButtons = 0, liveWheel = 0;
};

// ---------------------------------------------------------------------------
// The moves, screen by screen
// ---------------------------------------------------------------------------

struct MoveCase {
    const char *screen;
    std::vector<uintptr_t> keys;
    int place;           // where the focus stands after them
};

TEST_F(Focus, MovesOnEveryScreen) {
    const int card0 = PLACE_HAND_CARD, set = PLACE_SET, menu0 = PLACE_MENU_BUTTON;
    const MoveCase cases[] = {
        // Until a key moves it, the focus stands on the screen's first place.
        {"title", {}, PLACE_TITLE_ITEM},
        {"title", {K_DOWN}, PLACE_TITLE_ITEM + 1},
        {"title", {K_DOWN, K_DOWN, K_DOWN}, PLACE_TITLE_ITEM + 2},   // no wrap at the edge
        {"title", {K_UP}, PLACE_TITLE_ITEM},
        {"title", {K_LEFT}, PLACE_TITLE_ITEM},                        // nothing that way
        {"title", {K_TAB, K_TAB, K_TAB}, PLACE_TITLE_ITEM},           // Tab wraps
        {"title", {SHIFT_TAB}, PLACE_TITLE_ITEM + 2},
        {"title", {K_END}, PLACE_TITLE_ITEM + 2},
        {"title", {K_END, K_HOME}, PLACE_TITLE_ITEM},
        {"options", {}, PLACE_SLIDER},
        {"options", {K_DOWN}, PLACE_SLIDER + 1},
        {"options", {K_DOWN, K_DOWN}, PLACE_BACK},
        {"options", {K_DOWN, K_DOWN, K_UP}, PLACE_SLIDER + 1},
        {"options", {K_RIGHT}, PLACE_SLIDER},                         // a slider's own keys
        {"hand", {}, card0},
        {"hand", {K_RIGHT, K_RIGHT}, card0 + 2},
        {"hand", {K_END}, card0 + 6},
        {"hand", {K_END, K_LEFT, K_HOME}, card0},
        {"hand", {K_UP}, card0},                                      // no set button yet
        {"hand", {K_TAB, K_TAB, SHIFT_TAB}, card0 + 1},
        {"full row", {}, set},                                        // it takes the focus
        {"full row", {K_DOWN}, card0 + 3},                            // the card under it
        {"full row", {K_DOWN, K_LEFT, K_UP}, set},
        {"full row", {K_HOME}, card0},
        {"full row", {SHIFT_TAB}, card0 + 6},
        {"menu", {}, menu0},
        {"menu", {K_RIGHT, K_RIGHT}, menu0 + 2},
        {"menu", {K_DOWN}, menu0},                                    // no question open
        {"confirm title", {K_DOWN}, PLACE_ANSWER},
        {"confirm title", {K_DOWN, K_RIGHT}, PLACE_ANSWER + 1},
        {"confirm title", {K_DOWN, K_RIGHT, K_UP}, menu0},
        {"confirm clear", {K_RIGHT, K_DOWN}, PLACE_ANSWER + 2},
        {"confirm clear", {K_TAB, K_TAB, K_TAB, K_TAB}, PLACE_ANSWER + 3},
    };
    for (const MoveCase &c : cases) {
        SetUp();
        const std::string s = c.screen;
        if (s == "title") LiveTitle();
        if (s == "options") LiveOptions();
        if (s == "hand" || s == "full row" || s.rfind("menu", 0) == 0 || s.rfind("confirm", 0) == 0)
            IdleTurn();
        if (s == "full row") FullRow();
        if (s == "menu") TurnMode = TURN_MENU;
        if (s == "confirm title") TurnMode = TURN_CONFIRM_TITLE;
        if (s == "confirm clear") TurnMode = TURN_CONFIRM_CLEAR;
        std::string path;
        for (uintptr_t k : c.keys) {
            Key(k);
            path += std::to_string(k) + " ";
        }
        LiveInput in;
        FocusFrame(&in);
        EXPECT_EQ(FocusNow().id, c.place) << c.screen << " after keys " << path;
    }
}

// ---------------------------------------------------------------------------
// The record the game sees
// ---------------------------------------------------------------------------

TEST_F(Focus, ReturnIsAPressAtTheCentreReleasedLater) {
    LiveTitle();
    Frame();
    EXPECT_EQ(MouseState.x, liveX) << "no key yet: the real pointer";
    Key(K_DOWN);
    Key(K_RETURN);
    std::vector<int32_t> buttons;
    LiveInput in = Frame();
    EXPECT_EQ(in.x, 320);
    EXPECT_EQ(in.y, 352);
    buttons.push_back(in.buttons);
    for (int i = 0; i < 4; ++i) buttons.push_back(Frame().buttons);
    EXPECT_EQ(buttons, (std::vector<int32_t>{1, 1, 1, 0, 0}));
    EXPECT_EQ(Scene, SceneOptions) << "the options item took the click";
}

TEST_F(Focus, CardsByNumberThenTheSetButton) {
    IdleTurn();
    Frame();
    // 1..5 lay the first five cards; each waits for the game to take clicks again.
    const uintptr_t keys[5] = {'3', '1', '7', '2', '5'};
    for (uintptr_t k : keys) {
        for (int i = 0; i < 200 && SceneTimer > 0; ++i) Frame();
        Key(k);
        Frames(4);
    }
    EXPECT_EQ((std::vector<int>(Rows[0], Rows[0] + 5)), (std::vector<int>{3, 1, 7, 2, 5}));
    for (int i = 0; i < 200 && SceneTimer > 0; ++i) Frame();
    Frame();
    EXPECT_EQ(FocusNow().id, PLACE_SET) << "the set button took the focus as it went live";
    Key(K_SPACE);
    Frames(2);
    EXPECT_EQ(SceneTimer, 95) << "committed: the countdown of the commit runs";
}

TEST_F(Focus, KeysWhereTheGameTakesNoClickAreDropped) {
    IdleTurn();
    Frame();
    Key('1');
    Frames(2);                   // the card's countdown runs now
    ASSERT_EQ(Rows[0][0], 1);
    ASSERT_GT(SceneTimer, 0);
    Key('2');                    // ignored as a click would be
    for (int i = 0; i < 40; ++i) Frame();
    EXPECT_EQ(Rows[0][1], 0) << "no key is queued for later";

    // The title's menu before it is live.
    SetUp();
    Scene = SceneTitle;
    SceneTimer = 40;
    Key(K_RETURN);
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_EQ(Scene, SceneTitle);
}

TEST_F(Focus, RightClickWheelAndTheMenu) {
    IdleTurn();
    Frame();
    Key('1');
    for (int i = 0; i < 20; ++i) Frame();
    Key(K_BACK);                 // with a card laid: the row is taken back
    for (int i = 0; i < 40; ++i) Frame();
    EXPECT_EQ(Rows[0][0], 0);
    EXPECT_EQ(TurnMode, TURN_CHOOSE);
    Key('M');                    // a wheel notch forward opens the menu
    Frame();
    EXPECT_EQ(TurnMode, TURN_MENU);
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_EQ(FocusNow().id, PLACE_MENU_BUTTON) << "the menu is a screen of its own";
    Key(K_RIGHT);
    Key(K_RETURN);               // clear records: its question opens
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_EQ(TurnMode, TURN_CONFIRM_CLEAR);
    Key(K_DOWN);
    Key(K_RIGHT);                // no
    Key(K_RETURN);
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_EQ(TurnMode, TURN_MENU);
    Key(K_BACK);                 // the right button closes the menu
    for (int i = 0; i < 40; ++i) Frame();
    EXPECT_EQ(TurnMode, TURN_CHOOSE);
    EXPECT_EQ(FocusNow().id, PLACE_HAND_CARD);
}

TEST_F(Focus, SliderKeysDragByFive) {
    LiveOptions();
    BgmVolume = 40;
    SeVolume = 100;
    Frame();
    Key(K_LEFT);
    Frames(5);
    EXPECT_EQ(BgmVolume, 35);
    EXPECT_EQ(SliderGrab[0], 0) << "let go after the drag";
    Key(K_RETURN);               // Return does nothing on a slider
    Frames(5);
    EXPECT_EQ(BgmVolume, 35);
    EXPECT_EQ(Scene, SceneOptions);
    Key(K_DOWN);
    Key(K_RIGHT);                // at 100 already: stays
    Frames(5);
    EXPECT_EQ(SeVolume, 100);
    Key(K_LEFT);
    Frames(5);
    EXPECT_EQ(SeVolume, 95);
    // A slider at 0 goes no lower, and the knob stays in its grab area.
    BgmVolume = 0;
    Key(K_UP);
    Key(K_LEFT);
    Frames(5);
    EXPECT_EQ(BgmVolume, 0);
    Key(K_RIGHT);
    Frames(5);
    EXPECT_EQ(BgmVolume, 5);
}

TEST_F(Focus, TheRealMouseWinsBackAndTheOutlineFollows) {
    LiveTitle();
    Frame();
    FocusBar bars[FOCUS_BARS];
    EXPECT_EQ(FocusBars(bars), 0) << "no outline before a key";
    Key(K_DOWN);
    Frame();
    ASSERT_GT(FocusBars(bars), 0);
    // The outline lies around the place, outside its rectangle.
    const ClickPlace &p = Places[PLACE_TITLE_ITEM + 1];
    EXPECT_EQ(bars[0].x, p.x - 5);
    EXPECT_EQ(bars[0].y, p.y - 5);
    EXPECT_TRUE(FocusChanged());
    FocusPresented();
    EXPECT_FALSE(FocusChanged());
    Key(K_DOWN);
    EXPECT_TRUE(FocusChanged()) << "a move must be presented even over the same picture";
    EXPECT_EQ(Frame().y, 416);

    liveX = 100;                 // the real mouse moves
    LiveInput in = Frame();
    EXPECT_EQ(in.x, 100);
    EXPECT_EQ(FocusBars(bars), 0);
    Frame();
    EXPECT_EQ(MouseState.x, 100);
    Key(K_UP);                   // the next key shows it again, where it was left
    EXPECT_EQ(Frame().y, 352);
}

TEST_F(Focus, PaintingTheOutlinePutsThePictureBack) {
    LiveTitle();
    Key(K_DOWN);
    Frame();
    std::vector<uint32_t> picture(640 * 480);
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint32_t>(i * 2654435761u);
    const std::vector<uint32_t> before = picture;
    FocusPaint(picture.data());
    EXPECT_NE(picture, before);
    const ClickPlace &p = Places[PLACE_TITLE_ITEM + 1];
    EXPECT_EQ(picture[static_cast<size_t>(p.y - 4) * 640 + p.x], 0xFFFFD800u) << "the light ring";
    FocusUnpaint(picture.data());
    EXPECT_EQ(picture, before);

    // A place at the picture's edge: the outline is clipped, not written past it.
    IdleTurn();
    Key(K_END);
    Frame();
    FocusBar bars[FOCUS_BARS];
    const int n = FocusBars(bars);
    for (int i = 0; i < n; ++i) {
        EXPECT_GE(bars[i].x, 0);
        EXPECT_LE(bars[i].x + bars[i].w, 640);
        EXPECT_LE(bars[i].y + bars[i].h, 480);
    }
}

TEST_F(Focus, ThePad) {
    LiveTitle();
    Frame();
    EXPECT_FALSE(FocusPad(PAD_DOWN, PAD_DOWN));
    EXPECT_EQ(FocusNow().id, PLACE_TITLE_ITEM + 1);
    // Held, the direction repeats after 24 frames.
    for (int i = 0; i < 23; ++i) FocusPad(PAD_DOWN, 0);
    EXPECT_EQ(FocusNow().id, PLACE_TITLE_ITEM + 1);
    FocusPad(PAD_DOWN, 0);
    EXPECT_EQ(FocusNow().id, PLACE_TITLE_ITEM + 2);
    FocusPad(0, 0);
    // Back is Escape only once held for a second, and once.
    int escapes = 0;
    for (int i = 0; i < 59; ++i) escapes += FocusPad(PAD_BACK, i == 0 ? PAD_BACK : 0);
    EXPECT_EQ(escapes, 0);
    for (int i = 0; i < 30; ++i) escapes += FocusPad(PAD_BACK, 0);
    EXPECT_EQ(escapes, 1);
    FocusPad(0, 0);
    for (int i = 0; i < 30; ++i) escapes += FocusPad(PAD_BACK, i == 0 ? PAD_BACK : 0);
    EXPECT_EQ(escapes, 1) << "a short press of Back is nothing";
    // A clicks.
    FocusPad(PAD_UP, PAD_UP);
    FocusPad(PAD_A, PAD_A);
    Frames(4);
    EXPECT_EQ(Scene, SceneOptions);
}

TEST_F(Focus, OffInAReplay) {
    FocusEnable(false);
    LiveTitle();
    Key(K_DOWN);
    Key(K_RETURN);
    EXPECT_FALSE(FocusPad(PAD_A, PAD_A));
    const LiveInput in = Frame();
    EXPECT_EQ(in.x, liveX);
    EXPECT_EQ(in.buttons, 0);
    FocusBar bars[FOCUS_BARS];
    EXPECT_EQ(FocusBars(bars), 0);
}

}  // namespace
