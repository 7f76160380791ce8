// The title screen: its timeline from entry, the menu's hot zones, the
// choice of an item and the cursor sound.
#include "test_scenes_support.h"

#include <iterator>

using namespace scenes_test;

namespace {

class Title : public SceneTest {};

}  // namespace

// From entry: 4 black frames, the title picture alone while it fades in,
// then the three items over it while they fade in, then the unlit menu.
// The alphas are worked out by hand at a few frames of each stretch.
TEST_F(Title, FadesInFrameByFrameFromEntry) {
    const struct {
        int t;
        int titleAlpha;   // -1: nothing drawn
        int itemAlpha;    // -1: no items
    } worked[] = {
        {0, -1, -1},   {3, -1, -1},                                    // black
        {4, 0, -1},    {5, 8, -1},     {20, 128, -1},  {35, 248, -1},  // title fades in
        {36, 255, 0},  {37, 255, 10},  {44, 255, 80},  {51, 255, 150}, // items fade in
        {52, 255, 160}, {60, 255, 160},                                // live, nothing lit
    };
    Mouse(10, 10);
    size_t next = 0;
    for (int t = 0; t <= 60; ++t) {
        SCOPED_TRACE("timer " + std::to_string(t));
        ASSERT_EQ(SceneTimer, t < 52 ? t : 52);
        Step();
        const auto &qs = TestQuads();
        ExpectTableQuads(qs);
        ASSERT_EQ(qs.size(), t < 4 ? 0u : t < 36 ? 1u : 4u);
        if (!qs.empty()) {
            EXPECT_TRUE(Same(qs[0].d, 0, 0, 640, 480));
            EXPECT_TRUE(Same(qs[0].s, 0, 0, 640, 480));
        }
        for (size_t i = 1; i < qs.size(); ++i) {
            const int k = static_cast<int>(i) - 1;
            EXPECT_TRUE(Same(qs[i].d, 257, 257 + 64 * k, 126, 59)) << k;
            EXPECT_TRUE(Same(qs[i].s, 128 * k + 1, 481, 126, 59)) << k;
            EXPECT_EQ(AlphaOf(qs[i]), AlphaOf(qs[1])) << "the items fade together";
        }
        if (next == std::size(worked) || worked[next].t != t) continue;
        const auto &w = worked[next++];
        if (w.titleAlpha < 0) continue;
        EXPECT_EQ(AlphaOf(qs[0]), static_cast<uint32_t>(w.titleAlpha));
        if (w.itemAlpha >= 0) {
            EXPECT_EQ(AlphaOf(qs[1]), static_cast<uint32_t>(w.itemAlpha));
        }
    }
    EXPECT_EQ(next, std::size(worked));
    EXPECT_EQ(Scene, SceneTitle);
}

// The entry frame loads the title sheet and starts the title music at the
// music volume, also when that is 0; the frames after it load nothing.
TEST_F(Title, EntryLoadsSheetAndMusicWhateverTheVolume) {
    for (int volume : {0, 35, 100}) {
        SCOPED_TRACE("volume " + std::to_string(volume));
        Scene = SceneTitle;
        SceneTimer = 0;
        BgmVolume = static_cast<int8_t>(volume);
        Step();
        const auto calls = Calls();
        ASSERT_EQ(calls.size(), 6u);
        EXPECT_EQ(calls[0].name, "tex_load");
        EXPECT_EQ(calls[0].Arg(0).s, "cgrp\\title.png");
        EXPECT_EQ(calls[0].Arg(1).i(), 14);
        EXPECT_EQ(calls[1].name, "batch_tex");
        EXPECT_EQ(calls[1].Arg(0).i(), tableBatch);
        // The load releases whatever music is held first.
        EXPECT_EQ(calls[2].name, "bgm_release");
        EXPECT_EQ(calls[3].name, "bgm_load");
        EXPECT_EQ(calls[3].Arg(0).s, "csnd\\title.mid");
        EXPECT_EQ(calls[4].name, "bgm_play");
        EXPECT_EQ(calls[5].name, "bgm_volume");
        EXPECT_DOUBLE_EQ(calls[5].Num(1), volume);
        EXPECT_TRUE(TestQuads().empty());
        EXPECT_EQ(SceneTimer, 1);
        for (int t = 1; t < 60; ++t) {
            Step();
            EXPECT_TRUE(TestCalls().empty()) << t;
        }
    }
}

// The chosen item takes effect on the frame of the press; that frame still
// shows the menu as it was.
TEST_F(Title, ClickChoosesTheItemUnderThePointer) {
    const struct {
        int item;
        int8_t scene;
    } cases[] = {{0, SceneStartMatch}, {1, SceneOptions}, {2, SceneQuit}};
    for (const auto &c : cases) {
        SCOPED_TRACE("item " + std::to_string(c.item));
        Scene = SceneTitle;
        SceneTimer = 52;
        Mouse(320, 288 + 64 * c.item, BUTTON_PRESSED);
        Step();
        EXPECT_EQ(Scene, c.scene);
        EXPECT_EQ(SceneTimer, 0);
        const auto &qs = TestQuads();
        ASSERT_EQ(qs.size(), 4u);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(AlphaOf(qs[1 + i]), i == c.item ? 255u : 160u) << i;
        const auto loads = CallsNamed("se_load");
        ASSERT_FALSE(loads.empty());
        EXPECT_EQ(loads[0].Arg(0).s, "csnd\\decide.wav");
        EXPECT_EQ(CallsNamed("se_play").size(), loads.size());
    }
}

// Hot zone of item i: 256 < x < 384 and 264 + 64i < y < 312 + 64i.
TEST_F(Title, HotZonesHaveExclusiveBounds) {
    const struct {
        int x, y;
        int lit;   // item lit and chosen, -1 none
    } cases[] = {
        {256, 290, -1}, {257, 290, 0}, {383, 290, 0}, {384, 290, -1},
        {320, 257, -1},   // top row of the first picture
        {320, 264, -1},   // eighth row of it
        {320, 265, 0},    {320, 311, 0},  {320, 312, -1},
        {320, 315, -1},   // bottom rows of the picture
        {320, 328, -1},   {320, 329, 1},  {320, 375, 1}, {320, 376, -1},
        {320, 393, 2},    {320, 439, 2},  {320, 440, -1},
        {0, 0, -1},       {-5, 290, -1},  {700, 290, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("at " + std::to_string(c.x) + "," + std::to_string(c.y));
        Scene = SceneTitle;
        SceneTimer = 52;
        Mouse(c.x, c.y, BUTTON_UP);
        Step();
        const auto &qs = TestQuads();
        ASSERT_EQ(qs.size(), 4u);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(AlphaOf(qs[1 + i]), i == c.lit ? 255u : 160u) << i;
        EXPECT_EQ(PrevHoverItem, c.lit + 1);
        Mouse(c.x, c.y, BUTTON_PRESSED);
        Step();
        static const int8_t chosen[3] = {SceneStartMatch, SceneOptions, SceneQuit};
        EXPECT_EQ(Scene, c.lit < 0 ? int8_t(SceneTitle) : chosen[c.lit]);
    }
}

TEST_F(Title, PressesBeforeTheMenuIsLiveDoNothing) {
    SeVolume = 100;
    Mouse(320, 288, BUTTON_PRESSED);
    for (int t = 0; t < 52; ++t) {
        Step();
        ASSERT_EQ(Scene, SceneTitle) << t;
        ASSERT_EQ(SceneTimer, t + 1);
        for (const Call &c : Calls()) EXPECT_NE(c.name.rfind("se_", 0), 0u) << t;
    }
    // The 53rd frame is live.
    Step();
    EXPECT_EQ(Scene, SceneStartMatch);
}

// Only the left button counts, and only in the frame it went down.
TEST_F(Title, OnlyAFreshLeftPressChooses) {
    for (int left : {BUTTON_UP, BUTTON_RELEASED, BUTTON_HELD}) {
        Scene = SceneTitle;
        SceneTimer = 52;
        Mouse(320, 288, left);
        MouseState.right = BUTTON_PRESSED;
        Step();
        EXPECT_EQ(Scene, SceneTitle) << left;
    }
}

// The cursor sound plays when the pointer reaches a different item, not
// while it rests on one; leaving and coming back plays it again.
TEST_F(Title, CursorSoundOncePerNewItem) {
    const struct {
        int x, y;
        bool sound;
    } path[] = {
        {320, 290, true},  {321, 291, false}, {330, 300, false},
        {320, 350, true},  {320, 352, false}, {100, 100, false},
        {320, 350, true},  {320, 320, false},   // the gap between items
        {320, 350, true},  {320, 410, true},  {320, 290, true},
    };
    Scene = SceneTitle;
    SceneTimer = 52;
    for (const auto &p : path) {
        SCOPED_TRACE("at " + std::to_string(p.x) + "," + std::to_string(p.y));
        Mouse(p.x, p.y);
        Step();
        const auto loads = CallsNamed("se_load");
        ASSERT_EQ(loads.size(), p.sound ? 1u : 0u);
        if (p.sound) {
            EXPECT_EQ(loads[0].Arg(0).s, "csnd\\cursor.wav");
            EXPECT_EQ(CallsNamed("se_play").size(), 1u);
        }
        EXPECT_EQ(HoverItem, 0);   // cleared by the hover sound each frame
    }
}

// Back from the options the menu is live at once: lit, no loads, no fade.
TEST_F(Title, ReturnAt52IsLiveAtOnce) {
    SceneTimer = 52;
    Mouse(320, 350);
    Step();
    const auto &qs = TestQuads();
    ASSERT_EQ(qs.size(), 4u);
    EXPECT_EQ(AlphaOf(qs[0]), 255u);
    EXPECT_EQ(AlphaOf(qs[2]), 255u);
    EXPECT_EQ(AlphaOf(qs[1]), 160u);
    EXPECT_TRUE(CallsNamed("tex_load").empty());
    EXPECT_TRUE(CallsNamed("bgm_load").empty());
    EXPECT_EQ(SceneTimer, 52);
}
