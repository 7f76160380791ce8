// The fades out of the title (into a match, out of the program) and the
// match introduction, frame by frame.
#include "test_scenes_support.h"

#include <cstring>
#include <iterator>

using namespace scenes_test;

namespace {

class Fade : public SceneTest {};

// Alphas of the fade worked out by hand from its two ramps: the items from
// 160 down by 10 a frame over the title (t 0..15), then the title alone from
// 255 down by 8 (t 16..47).
struct Worked {
    int t, alpha;
};
const Worked fadeItems[] = {{0, 160}, {1, 150}, {8, 80}, {15, 10}};
const Worked fadeTitle[] = {{16, 255}, {17, 247}, {30, 143}, {47, 7}};

// The music at volume v falls from v at t 0 to v / 50 at t 49.
struct WorkedVolume {
    int t;
    float volume;
};

const Worked *Find(const Worked *from, const Worked *to, int t) {
    for (; from != to; ++from)
        if (from->t == t) return from;
    return nullptr;
}

// What one frame of the fade at timer t draws, for either scene.
void ExpectFadePicture(int t, const std::vector<QuadRecord> &qs) {
    SceneTest::ExpectTableQuads(qs);
    if (t >= 48) {
        EXPECT_TRUE(qs.empty());
        return;
    }
    ASSERT_FALSE(qs.empty());
    EXPECT_TRUE(Same(qs[0].d, 0, 0, 640, 480));
    EXPECT_TRUE(Same(qs[0].s, 0, 0, 640, 480));
    if (t < 16) {
        EXPECT_EQ(qs[0].argb, OPAQUE);
        ASSERT_EQ(qs.size(), 4u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(Same(qs[1 + i].d, 257, 257 + 64 * i, 126, 62)) << i;
            EXPECT_TRUE(Same(qs[1 + i].s, 128 * i + 1, 481, 126, 62)) << i;
            EXPECT_EQ(AlphaOf(qs[1 + i]), AlphaOf(qs[1])) << i;
        }
        if (const Worked *w = Find(std::begin(fadeItems), std::end(fadeItems), t)) {
            EXPECT_EQ(AlphaOf(qs[1]), static_cast<uint32_t>(w->alpha));
        }
    } else {
        ASSERT_EQ(qs.size(), 1u);
        if (const Worked *w = Find(std::begin(fadeTitle), std::end(fadeTitle), t)) {
            EXPECT_EQ(AlphaOf(qs[0]), static_cast<uint32_t>(w->alpha));
        }
    }
}

// Every frame of a fade turns the music down, and the worked frames hit
// their values exactly.
void ExpectMusicFade(const std::vector<float> &heard, const std::vector<WorkedVolume> &worked) {
    for (size_t t = 1; t < heard.size(); ++t) EXPECT_LT(heard[t], heard[t - 1]) << "timer " << t;
    for (const WorkedVolume &w : worked) {
        ASSERT_LT(static_cast<size_t>(w.t), heard.size());
        EXPECT_FLOAT_EQ(heard[static_cast<size_t>(w.t)], w.volume) << "timer " << w.t;
    }
}

}  // namespace

TEST_F(Fade, IntoAMatchFrameByFrame) {
    const int volume = 80;
    BgmVolume = volume;
    Scene = SceneStartMatch;
    std::memset(Deck, 0, sizeof Deck);
    std::vector<float> heard;
    for (int t = 0; t < 50; ++t) {
        SCOPED_TRACE("timer " + std::to_string(t));
        ASSERT_EQ(Scene, SceneStartMatch);
        ASSERT_EQ(SceneTimer, t);
        Step();
        ExpectFadePicture(t, TestQuads());
        const auto calls = Calls();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls[0].name, "bgm_volume");
        heard.push_back(static_cast<float>(calls[0].Num(1)));
        if (t == 47) {
            // The card sheet comes in at n = 48; the title sheet stays.
            ASSERT_EQ(calls.size(), 3u);
            EXPECT_EQ(calls[1].name, "tex_load");
            EXPECT_EQ(calls[1].Arg(0).s, "cgrp\\card.png");
            EXPECT_EQ(calls[1].Arg(1).i(), 14);
            EXPECT_EQ(calls[2].name, "batch_tex");
            EXPECT_EQ(calls[2].Arg(0).i(), tableBatch);
            EXPECT_TRUE(CallsNamed("tex_release").empty());
        } else if (t == 49) {
            // n = 50: the deck, the battle music at full volume, the
            // introduction with the timer kept.
            ASSERT_EQ(calls.size(), 5u);
            EXPECT_EQ(calls[1].name, "bgm_release");
            EXPECT_EQ(calls[2].name, "bgm_load");
            EXPECT_EQ(calls[2].Arg(0).s, "csnd\\battle.mid");
            EXPECT_EQ(calls[3].name, "bgm_play");
            EXPECT_EQ(calls[4].name, "bgm_volume");
            EXPECT_DOUBLE_EQ(calls[4].Num(1), volume);
            for (int i = 0; i < DECK_SIZE; ++i) EXPECT_EQ(Deck[i], i + 1);
        } else {
            EXPECT_EQ(calls.size(), 1u);
        }
        if (t < 49) {
            EXPECT_EQ(Deck[0], 0);
        }
    }
    ExpectMusicFade(heard, {{0, 80.0f}, {1, 78.4f}, {25, 40.0f}, {48, 3.2f}, {49, 1.6f}});
    EXPECT_EQ(Scene, SceneMatchIntro);
    EXPECT_EQ(SceneTimer, 50);
}

// At music volume 0 the fade touches no music at all: no volume calls, no
// battle music; the deck is built all the same.
TEST_F(Fade, IntoAMatchAtVolumeZeroLeavesTheMusicAlone) {
    BgmVolume = 0;
    Scene = SceneStartMatch;
    std::memset(Deck, 0, sizeof Deck);
    for (int t = 0; t < 50; ++t) {
        Step();
        for (const Call &c : Calls()) EXPECT_NE(c.name.rfind("bgm_", 0), 0u) << t << c.name;
    }
    EXPECT_EQ(Scene, SceneMatchIntro);
    EXPECT_EQ(Deck[53], 54);
}

// The quit fade draws as the match fade, ends the program at n = 48 and
// from then on does nothing at all.
TEST_F(Fade, QuitEndsTheProgramAndThenStaysBlack) {
    BgmVolume = 60;
    Scene = SceneQuit;
    std::vector<float> heard;
    for (int t = 0; t < 48; ++t) {
        SCOPED_TRACE("timer " + std::to_string(t));
        Step();
        ExpectFadePicture(t, TestQuads());
        const auto calls = Calls();
        ASSERT_GE(calls.size(), 1u);
        EXPECT_EQ(calls[0].name, "bgm_volume");
        heard.push_back(static_cast<float>(calls[0].Num(1)));
        EXPECT_EQ(calls.size(), t == 47 ? 2u : 1u);
        if (t == 47) {
            EXPECT_EQ(calls[1].name, "end_app");
        }
    }
    ExpectMusicFade(heard, {{0, 60.0f}, {10, 48.0f}, {47, 3.6f}});
    for (int extra = 0; extra < 5; ++extra) {
        Step();
        EXPECT_TRUE(TestQuads().empty());
        EXPECT_TRUE(TestCalls().empty());
        EXPECT_EQ(Scene, SceneQuit);
        EXPECT_EQ(SceneTimer, 48);
    }
}

TEST_F(Fade, IntroductionUncoversTheTable) {
    Scene = SceneMatchIntro;
    SceneTimer = 50;
    for (int frame = 0; frame < 51; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        Step();
        const auto &qs = TestQuads();
        ExpectTableQuads(qs);
        ASSERT_GE(qs.size(), 5u);
        // The back panel at once, then the empty results of both sides.
        EXPECT_EQ(qs[0].batch, 0);
        EXPECT_TRUE(Same(qs[0].d, 0, 0, 640, 480));
        for (int s = 0; s < 2; ++s) {
            const QuadRecord &plate = qs[1 + 2 * s], &zero = qs[2 + 2 * s];
            EXPECT_TRUE(Same(plate.d, 512 * s + 16, 192, 96, 48)) << s;
            EXPECT_TRUE(Same(plate.s, 128 * s, 384, 128, 64)) << s;
            EXPECT_EQ(plate.argb, OPAQUE);
            EXPECT_TRUE(Same(zero.d, 512 * s + 74, 240, 20, 36)) << s;
            EXPECT_TRUE(Same(zero.s, 210, 476, 20, 36)) << s;
            EXPECT_EQ(zero.argb, OPAQUE);
        }
        if (frame == 50) {
            // One frame without the cover, and the match begins.
            EXPECT_EQ(qs.size(), 5u);
            EXPECT_EQ(Scene, SceneMatch);
            EXPECT_EQ(SceneTimer, 32);
            continue;
        }
        const int timer = 49 - frame;
        EXPECT_EQ(Scene, SceneMatchIntro);
        EXPECT_EQ(SceneTimer, timer);
        ASSERT_EQ(qs.size(), 6u);
        EXPECT_TRUE(Same(qs[5].d, 0, 0, 640, 480));
        EXPECT_TRUE(Same(qs[5].s, 171, 510, 1, 1));
        // Opaque for the first 18 frames (timer 49 to 32), then thinning
        // by 8 a frame to nothing.
        if (timer >= 32) {
            EXPECT_EQ(AlphaOf(qs[5]), 255u);
        }
        static const Worked cover[] = {{31, 248}, {16, 128}, {1, 8}, {0, 0}};
        if (const Worked *w = Find(std::begin(cover), std::end(cover), timer)) {
            EXPECT_EQ(AlphaOf(qs[5]), static_cast<uint32_t>(w->alpha));
        }
    }
    EXPECT_TRUE(TestCalls().empty());
}

// From the title's click to the first frame of the match: 50 frames of
// fade, 51 of introduction; the match first runs with timer 32, phase 0.
TEST_F(Fade, FirstMatchFrameSeesTimer32AndPhase0) {
    SeVolume = 0;
    SceneTimer = 52;
    Mouse(320, 288, BUTTON_PRESSED);
    Step();
    Mouse(320, 288);
    ASSERT_EQ(Scene, SceneStartMatch);
    int frames = 0;
    while (Scene != SceneMatch && frames < 200) {
        Step();
        ++frames;
    }
    EXPECT_EQ(frames, 101);
    EXPECT_EQ(SceneTimer, 32);
    EXPECT_EQ(MatchPhase, 0);
    // The match frame: the back panel under the table, then the match step.
    Step();
    ASSERT_FALSE(TestQuads().empty());
    EXPECT_EQ(TestQuads()[0].batch, 0);
    EXPECT_EQ(Scene, SceneMatch);
}

// A match left through MatchReset brings back the title from timer 0.
TEST_F(Fade, LeavingAMatchRestartsTheTitle) {
    Scene = SceneMatch;
    SceneTimer = 32;
    MatchReset();
    Step();
    EXPECT_EQ(CallsNamed("tex_load").size(), 1u);
    EXPECT_EQ(CallsNamed("bgm_load").size(), 1u);
    EXPECT_TRUE(TestQuads().empty());
    Frames(3);
    EXPECT_TRUE(TestQuads().empty());
    Step();
    ASSERT_EQ(TestQuads().size(), 1u);
    EXPECT_EQ(AlphaOf(TestQuads()[0]), 0u);
}

// Scene 4 and numbers beyond the table draw and change nothing.
TEST_F(Fade, UnknownScenesDoNothing) {
    for (int8_t s : {int8_t(4), int8_t(7), int8_t(-1), int8_t(100)}) {
        Scene = s;
        SceneTimer = 9;
        Step();
        EXPECT_TRUE(TestQuads().empty()) << int(s);
        EXPECT_TRUE(TestCalls().empty()) << int(s);
        EXPECT_EQ(SceneTimer, 9);
        EXPECT_EQ(Scene, s);
    }
}
