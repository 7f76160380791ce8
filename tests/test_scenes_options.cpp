// The options screen: opening and closing fades, the two sliders and their
// grab, the readouts, the back button and the title music at volume 0.
#include "test_scenes_support.h"

#include <map>

using namespace scenes_test;

namespace {

// Quads of one options frame, in the order drawn.
enum {
    Q_TITLE = 0,
    Q_ITEMS = 1,     // 3 items
    Q_DIMMER = 4,
    Q_SLIDERS = 5,   // per slider: label, track, knob, 1..3 digits
};

struct Readout {
    int x;       // destination x of the digit
    int digit;
};

class Options : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        Scene = SceneOptions;
        SceneTimer = 16;
    }

    // The digits drawn for slider s in the frame just run.
    static std::vector<Readout> Digits(int s) {
        std::vector<Readout> out;
        for (const QuadRecord &q : TestQuads())
            if (q.s.y == 604 && q.s.h == 35 && q.d.y == 204 + 50 * s)
                out.push_back({static_cast<int>(q.d.x), static_cast<int>(q.s.x) / 20});
        return out;
    }

    static const QuadRecord *Find(float sx, float sy, float dy) {
        for (const QuadRecord &q : TestQuads())
            if (q.s.x == sx && q.s.y == sy && q.d.y == dy) return &q;
        return nullptr;
    }
    static const QuadRecord *Knob(int s) { return Find(200, 611, 218 + 50 * s); }
    static const QuadRecord *BackButton() { return Find(256, 540, 320); }
};

}  // namespace

// One press in the band at x: grabbed or not, and the value it sets.
TEST_F(Options, PressOnTheTrackSetsTheValue) {
    const struct {
        int x;
        bool grabs;
        int value;
    } cases[] = {
        {265, true, 0},  {480, true, 100}, {373, true, 50}, {274, true, 0},
        {275, true, 1},  {273, true, 0},   {473, true, 100}, {472, true, 99},
        {261, true, 0},  {484, true, 100},
        {260, false, 42}, {485, false, 42}, {100, false, 42},
    };
    for (int s = 0; s < 2; ++s) {
        for (const auto &c : cases) {
            SCOPED_TRACE("slider " + std::to_string(s) + " x " + std::to_string(c.x));
            BgmVolume = SeVolume = 42;
            SliderGrab[0] = SliderGrab[1] = 0;
            Mouse(c.x, 225 + 50 * s, BUTTON_PRESSED);
            Step();
            EXPECT_EQ(SliderGrab[s], c.grabs ? 1 : 0);
            EXPECT_EQ(SliderGrab[1 - s], 0);
            EXPECT_EQ(s == 0 ? BgmVolume : SeVolume, c.value);
            EXPECT_EQ(s == 0 ? SeVolume : BgmVolume, 42);
            const QuadRecord *knob = Knob(s);
            ASSERT_NE(knob, nullptr);
            EXPECT_TRUE(Same(knob->d, 267 + 2 * c.value, 218 + 50 * s, 11, 11));
        }
    }
}

// The bands are 201..249 and 251..299: presses outside them grab nothing.
TEST_F(Options, BandsHaveExclusiveBounds) {
    const struct {
        int y;
        int grabbed;   // slider grabbed, -1 none
    } cases[] = {{200, -1}, {201, 0}, {249, 0}, {250, -1}, {251, 1}, {299, 1}, {300, -1}};
    for (const auto &c : cases) {
        SliderGrab[0] = SliderGrab[1] = 0;
        Mouse(373, c.y, BUTTON_PRESSED);
        Step();
        EXPECT_EQ(SliderGrab[0], c.grabbed == 0 ? 1 : 0) << c.y;
        EXPECT_EQ(SliderGrab[1], c.grabbed == 1 ? 1 : 0) << c.y;
    }
}

// The music slider sets the music volume in every frame it follows the
// pointer; the release ends the grab and plays nothing.
TEST_F(Options, MusicDragAppliesTheVolumeEveryFrame) {
    SeVolume = 100;
    const struct {
        int x, left;
        int volume;
    } drag[] = {
        {300, BUTTON_PRESSED, 13}, {301, BUTTON_HELD, 14}, {301, BUTTON_HELD, 14},
        {400, BUTTON_HELD, 63},    {600, BUTTON_HELD, 100}, {0, BUTTON_HELD, 0},
        {333, BUTTON_RELEASED, 30},
    };
    for (const auto &d : drag) {
        SCOPED_TRACE("x " + std::to_string(d.x));
        Mouse(d.x, 230, d.left);
        Step();
        EXPECT_EQ(BgmVolume, d.volume);
        const auto volumes = CallsNamed("bgm_volume");
        ASSERT_EQ(volumes.size(), 1u);
        EXPECT_DOUBLE_EQ(volumes[0].Num(1), d.volume);
        EXPECT_TRUE(CallsNamed("se_load").empty());
        EXPECT_TRUE(CallsNamed("se_play").empty());
    }
    EXPECT_EQ(SliderGrab[0], 0);
    Mouse(380, 230);
    Step();
    EXPECT_EQ(BgmVolume, 30);
    EXPECT_TRUE(CallsNamed("bgm_volume").empty());
}

// The effect slider is silent while dragged; on release the new volume is
// applied and cue 1 is heard once at it.
TEST_F(Options, EffectsDragIsHeardOnceOnRelease) {
    SeVolume = 100;
    Mouse(473, 280, BUTTON_PRESSED);
    Step();
    Mouse(400, 280, BUTTON_HELD);
    Step();
    EXPECT_EQ(SeVolume, 63);
    EXPECT_TRUE(CallsNamed("se_volume").empty());
    EXPECT_TRUE(CallsNamed("se_play").empty());
    EXPECT_TRUE(CallsNamed("bgm_volume").empty());

    Mouse(373, 280, BUTTON_RELEASED);
    Step();
    EXPECT_EQ(SeVolume, 50);
    EXPECT_EQ(SliderGrab[1], 0);
    const auto calls = Calls();
    // The volume on the effect held, then cue 1 (loaded afresh, at 50).
    ASSERT_GE(calls.size(), 5u);
    EXPECT_EQ(calls[0].name, "se_volume");
    EXPECT_DOUBLE_EQ(calls[0].Num(1), 50);
    EXPECT_EQ(calls[1].name, "se_release");
    EXPECT_EQ(calls[2].name, "se_load");
    EXPECT_EQ(calls[2].Arg(0).s, "csnd\\decide.wav");
    EXPECT_EQ(calls[3].name, "se_volume");
    EXPECT_DOUBLE_EQ(calls[3].Num(1), 50);
    EXPECT_EQ(calls[4].name, "se_play");
    EXPECT_EQ(CallsNamed("se_play").size(), 1u);

    Mouse(373, 280, BUTTON_UP);
    Step();
    EXPECT_TRUE(CallsNamed("se_play").empty());
}

// A release outside the band keeps the grab: the slider follows the pointer
// back in the band with the button up, until a release inside the band.
TEST_F(Options, GrabSurvivesAReleaseOutsideTheBand) {
    BgmVolume = 50;
    Mouse(373, 230, BUTTON_PRESSED);
    Step();
    Mouse(373, 150, BUTTON_HELD);
    Step();
    Mouse(300, 150, BUTTON_RELEASED);
    Step();
    EXPECT_EQ(SliderGrab[0], 1);
    EXPECT_EQ(BgmVolume, 50);
    Mouse(283, 300);   // the band of the other slider: nothing moves
    Step();
    EXPECT_EQ(BgmVolume, 50);
    EXPECT_EQ(SeVolume, 100);
    Mouse(283, 240);   // back in the band, button up
    Step();
    EXPECT_EQ(BgmVolume, 5);
    EXPECT_EQ(CallsNamed("bgm_volume").size(), 1u);
    Mouse(293, 240, BUTTON_PRESSED);
    Step();
    Mouse(303, 240, BUTTON_RELEASED);
    Step();
    EXPECT_EQ(BgmVolume, 15);
    EXPECT_EQ(SliderGrab[0], 0);
    Mouse(400, 240);
    Step();
    EXPECT_EQ(BgmVolume, 15);
}

// Three places, right-aligned without leading zeros; the units digit is
// always at x 522 and 0 shows one zero.
TEST_F(Options, ReadoutsRightAligned) {
    const struct {
        int value;
        std::vector<Readout> digits;
    } cases[] = {
        {0, {{522, 0}}},
        {7, {{522, 7}}},
        {10, {{502, 1}, {522, 0}}},
        {42, {{502, 4}, {522, 2}}},
        {99, {{502, 9}, {522, 9}}},
        {100, {{482, 1}, {502, 0}, {522, 0}}},
    };
    Mouse(0, 0);
    for (const auto &c : cases) {
        SCOPED_TRACE("value " + std::to_string(c.value));
        BgmVolume = SeVolume = static_cast<int8_t>(c.value);
        Step();
        for (int s = 0; s < 2; ++s) {
            const auto got = Digits(s);
            ASSERT_EQ(got.size(), c.digits.size()) << "slider " << s;
            for (size_t i = 0; i < got.size(); ++i) {
                EXPECT_EQ(got[i].x, c.digits[i].x) << s << " " << i;
                EXPECT_EQ(got[i].digit, c.digits[i].digit) << s << " " << i;
            }
        }
    }
}

TEST_F(Options, LiveFrameDrawsThePanelInOrder) {
    BgmVolume = 100;
    SeVolume = 7;
    Mouse(0, 0);
    Step();
    const auto &qs = TestQuads();
    ExpectTableQuads(qs);
    // title, 3 items, dimmer, slider 0 (3 + 3 digits), slider 1 (3 + 1), back
    ASSERT_EQ(qs.size(), 1u + 3 + 1 + 6 + 4 + 1);
    EXPECT_TRUE(Same(qs[Q_TITLE].s, 0, 0, 640, 480));
    EXPECT_EQ(qs[Q_TITLE].argb, OPAQUE);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(Same(qs[Q_ITEMS + i].d, 257, 257 + 64 * i, 126, 61));
        EXPECT_TRUE(Same(qs[Q_ITEMS + i].s, 128 * i + 1, 481, 126, 61));
        EXPECT_EQ(AlphaOf(qs[Q_ITEMS + i]), i == 1 ? 255u : 160u);
    }
    EXPECT_TRUE(Same(qs[Q_DIMMER].d, 0, 0, 640, 480));
    EXPECT_TRUE(Same(qs[Q_DIMMER].s, 638, 481, 1, 1));
    EXPECT_EQ(AlphaOf(qs[Q_DIMMER]), 160u);
    int at = Q_SLIDERS;
    for (int s = 0; s < 2; ++s) {
        EXPECT_TRUE(Same(qs[at].d, 112, 200 + 50 * s, 128, 50));
        EXPECT_TRUE(Same(qs[at].s, 128 * s, 540, 128, 50));
        EXPECT_TRUE(Same(qs[at + 1].d, 272, 220 + 50 * s, 202, 7));
        EXPECT_TRUE(Same(qs[at + 1].s, 200, 604, 202, 7));
        EXPECT_TRUE(Same(qs[at + 2].s, 200, 611, 11, 11));
        at += 3 + (s == 0 ? 3 : 1);
    }
    for (int i = Q_SLIDERS; i < at; ++i) EXPECT_EQ(qs[i].argb, OPAQUE) << i;
    EXPECT_TRUE(Same(qs[at].d, 240, 320, 160, 50));
    EXPECT_TRUE(Same(qs[at].s, 256, 540, 160, 50));
    EXPECT_EQ(AlphaOf(qs[at]), 160u);
}

// The back button: lit inside 240 < x < 400, 320 < y < 370; a press there
// starts the close with the cursor sound and cue 1.
TEST_F(Options, BackButtonZoneAndLighting) {
    const struct {
        int x, y;
        bool inside;
    } cases[] = {{240, 345, false}, {241, 345, true}, {399, 345, true}, {400, 345, false},
                 {320, 320, false}, {320, 321, true}, {320, 369, true}, {320, 370, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        SceneTimer = 16;
        PrevHoverItem = 0;
        Mouse(c.x, c.y);
        Step();
        ASSERT_NE(BackButton(), nullptr);
        EXPECT_EQ(AlphaOf(*BackButton()), c.inside ? 255u : 160u);
        EXPECT_EQ(PrevHoverItem, c.inside ? 7 : 0);
        EXPECT_EQ(CallsNamed("se_play").size(), c.inside ? 1u : 0u);   // cursor
        Mouse(c.x, c.y, BUTTON_PRESSED);
        Step();
        EXPECT_EQ(SceneTimer, c.inside ? 32 : 16);
    }
}

// Opening from 0 (16 frames), live, the close in the frame of the press
// (32 down to 17), then the title at 52 with the menu shown.
TEST_F(Options, FadesInAndOutFrameByFrame) {
    BgmVolume = 40;
    SceneTimer = 0;
    Mouse(320, 345);
    // The dimmer rises by 10 a frame to 160 and the panel by 16 to 255, the
    // back button with the dimmer; closing, all fall back, the button with
    // the panel.  Worked out by hand at a few frames of each way.
    struct Look {
        int dim, panel, back;
    };
    const std::map<int, Look> worked = {
        {1, {10, 16, 10}},    {8, {80, 128, 80}},   {15, {150, 240, 150}},
        {16, {160, 255, 160}},   // the last frame of the opening, pointer off the button
        {32, {160, 255, 255}},   {31, {150, 239, 239}}, {24, {80, 127, 127}}, {17, {10, 15, 15}},
    };
    auto check = [&](int T) {
        SCOPED_TRACE("T " + std::to_string(T));
        const auto &qs = TestQuads();
        // The sliders, their bars, knobs and readouts fade as one panel.
        for (size_t i = Q_SLIDERS + 1; i + 1 < qs.size(); ++i)
            EXPECT_EQ(AlphaOf(qs[i]), AlphaOf(qs[Q_SLIDERS])) << i;
        if (T > 16) {
            EXPECT_EQ(AlphaOf(qs.back()), AlphaOf(qs[Q_SLIDERS]));
        }
        const auto w = worked.find(T);
        if (w == worked.end()) return;
        EXPECT_EQ(AlphaOf(qs[Q_DIMMER]), static_cast<uint32_t>(w->second.dim));
        EXPECT_EQ(AlphaOf(qs[Q_SLIDERS]), static_cast<uint32_t>(w->second.panel));
        EXPECT_EQ(AlphaOf(qs.back()), static_cast<uint32_t>(w->second.back));
    };
    for (int T = 1; T <= 16; ++T) {
        // Presses on the button and a slider are ignored while opening.
        Mouse(T % 2 ? 320 : 373, T % 2 ? 345 : 230, BUTTON_PRESSED);
        Step();
        ASSERT_EQ(SceneTimer, T);
        EXPECT_EQ(SliderGrab[0], 0);
        EXPECT_TRUE(CallsNamed("se_play").empty());
        check(T);
    }
    EXPECT_EQ(BgmVolume, 40);
    Mouse(320, 345);
    Step();   // live
    EXPECT_EQ(SceneTimer, 16);
    Mouse(320, 345, BUTTON_PRESSED);
    Step();
    EXPECT_EQ(SceneTimer, 32);
    check(32);
    for (int T = 31; T >= 17; --T) {
        Mouse(T % 2 ? 320 : 373, T % 2 ? 345 : 230, BUTTON_PRESSED);
        Step();
        check(T);
        EXPECT_EQ(SliderGrab[0], 0);
        EXPECT_TRUE(CallsNamed("se_play").empty());
        if (T > 17) {
            ASSERT_EQ(SceneTimer, T);
            ASSERT_EQ(Scene, SceneOptions);
        }
    }
    EXPECT_EQ(Scene, SceneTitle);
    EXPECT_EQ(SceneTimer, 52);
    EXPECT_TRUE(CallsNamed("bgm_release").empty());   // music keeps playing
    Mouse(320, 350);
    Step();
    EXPECT_EQ(TestQuads().size(), 4u);
}

// Entered with the music at 0, the title music is loaded silently once the
// panel is open; left at 0 it is released, left above 0 it plays on.
TEST_F(Options, TitleMusicAtVolumeZero) {
    const struct {
        int raiseTo;   // music volume set on the slider before leaving, 0 none
        bool released;
    } cases[] = {{0, true}, {25, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE("raised to " + std::to_string(c.raiseTo));
        BgmVolume = 0;
        Scene = SceneOptions;
        SceneTimer = 0;
        Mouse(0, 0);
        for (int T = 1; T <= 16; ++T) {
            Step();
            const auto calls = Calls();
            if (T < 16) {
                EXPECT_TRUE(calls.empty()) << T;
                continue;
            }
            ASSERT_EQ(calls.size(), 4u);
            EXPECT_EQ(calls[0].name, "bgm_release");
            EXPECT_EQ(calls[1].name, "bgm_load");
            EXPECT_EQ(calls[1].Arg(0).s, "csnd\\title.mid");
            EXPECT_EQ(calls[2].name, "bgm_play");
            EXPECT_EQ(calls[3].name, "bgm_volume");
            EXPECT_DOUBLE_EQ(calls[3].Num(1), 0);
        }
        if (c.raiseTo) {
            Mouse(273 + 2 * c.raiseTo, 230, BUTTON_PRESSED);
            Step();
            Mouse(273 + 2 * c.raiseTo, 230, BUTTON_RELEASED);
            Step();
            ASSERT_EQ(BgmVolume, c.raiseTo);
        }
        Mouse(320, 345, BUTTON_PRESSED);
        Step();
        EXPECT_EQ(CallsNamed("bgm_release").size(), c.released ? 1u : 0u);
        Mouse(320, 345);
        Frames(15);
        EXPECT_EQ(Scene, SceneTitle);
    }
    // With a volume above 0 on entry nothing is loaded.
    BgmVolume = 10;
    Scene = SceneOptions;
    SceneTimer = 0;
    for (int T = 1; T <= 20; ++T) {
        Step();
        EXPECT_TRUE(CallsNamed("bgm_load").empty()) << T;
    }
}
