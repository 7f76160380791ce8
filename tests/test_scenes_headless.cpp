// The front end end to end: the real program run headless on a demo file,
// its trace read back frame by frame.
#include "game_run.h"

#include <map>
#include <string>
#include <vector>

namespace {

using json::Value;

bool HasCall(const Value &line, const std::string &name, const std::string &arg0 = "") {
    for (const Value &c : CallsNamed(line, name))
        if (arg0.empty() || c[1].s == arg0) return true;
    return false;
}

std::vector<std::string> CallNames(const Value &line) {
    std::vector<std::string> out;
    for (const Value &c : line["calls"].a) out.push_back(c[0].s);
    return out;
}

unsigned QuadAlpha(const Value &q) {
    return static_cast<unsigned>(std::stoul(q["c"].s, nullptr, 16) >> 24);
}

// Values worked out by hand at a few timer values, looked up by timer.
using Worked = std::map<int, double>;

bool Rect(const Value &r, int x, int y, int w, int h) {
    return r[0].i() == x && r[1].i() == y && r[2].i() == w && r[3].i() == h;
}

// The run of one test: tests/demos/<demo> for at most `frames` frames with
// seed 1, a user.dat put in the root first when one is given.
class ScenesHeadless : public ::testing::Test {
protected:
    GameRun &Start(const std::string &demo, int frames, const std::vector<uint8_t> *userDat = nullptr) {
        run = std::make_unique<GameRun>(std::string("scenes-") +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
        if (userDat) run->Write("user.dat", std::string(userDat->begin(), userDat->end()));
        EXPECT_EQ(run->Run("", "--seed 1 --frames " + std::to_string(frames) + " --replay " +
                                   VELMORA_SOURCE_DIR + "/tests/demos/" + demo),
                  0)
            << run->err;
        return *run;
    }
    std::unique_ptr<GameRun> run;
};

}  // namespace

// The title from the first frame: entry loads, 4 black frames, 32 of fade,
// 16 of menu fade, presses ignored until frame 53, presses just outside the
// hot zone ignored after it, then the fade into the match, the
// introduction and the first match frame.
TEST_F(ScenesHeadless, TitleMenuEdgesIntoAMatch) {
    const GameRun &r = Start("title-menu-edges.dem", 172);
    ASSERT_EQ(r.LastFrame(), 172);

    const Value &first = r.Frame(1);
    EXPECT_EQ(CallNames(first),
              (std::vector<std::string>{"tex_load", "batch_tex", "bgm_release", "bgm_load", "bgm_play",
                                        "bgm_volume"}));
    EXPECT_TRUE(HasCall(first, "tex_load", "cgrp\\title.png"));
    EXPECT_EQ(CallsNamed(first, "tex_load").at(0)[2].i(), 14);
    EXPECT_TRUE(HasCall(first, "bgm_load", "csnd\\title.mid"));
    EXPECT_EQ(CallsNamed(first, "bgm_volume").at(0)[2].n, 100.0);

    const Worked titleAlpha = {{4, 0}, {5, 8}, {20, 128}, {35, 248}};
    const Worked itemAlpha = {{36, 0}, {37, 10}, {51, 150}, {52, 160}, {68, 160}};
    for (int f = 1; f <= 69; ++f) {
        SCOPED_TRACE("frame " + std::to_string(f));
        const Value &line = r.Frame(f);
        ASSERT_EQ(line["scene"].i(), 0);
        EXPECT_EQ(line["timer"].i(), f < 52 ? f : 52);
        const Value &q = line["q"];
        const int t = f - 1;
        if (t <= 3) {
            EXPECT_EQ(q.size(), 0u);
        } else if (t <= 35) {
            ASSERT_EQ(q.size(), 1u);
            if (titleAlpha.count(t)) {
                EXPECT_EQ(QuadAlpha(q[0]), titleAlpha.at(t));
            }
            EXPECT_EQ(q[0]["b"].i(), 1);
        } else {
            ASSERT_EQ(q.size(), 4u);
            for (int i = 1; i <= 3; ++i) {
                if (itemAlpha.count(t)) {
                    EXPECT_EQ(QuadAlpha(q[i]), itemAlpha.at(t)) << i;
                }
            }
        }
        // No decide sound anywhere before the real click.
        EXPECT_FALSE(HasCall(line, "se_load", "csnd\\decide.wav"));
    }

    const Value &click = r.Frame(70);
    EXPECT_EQ(click["scene"].i(), 1);
    EXPECT_EQ(click["timer"].i(), 0);
    EXPECT_TRUE(HasCall(click, "se_load", "csnd\\decide.wav"));

    // The music at 100 falls to 2 by t 49; the items fade from 160 by 10 a
    // frame, then the title from 255 by 8.
    const Worked volume = {{0, 100}, {1, 98}, {25, 50}, {49, 2}};
    const Worked fadeItems = {{0, 160}, {1, 150}, {15, 10}};
    const Worked fadeTitle = {{16, 255}, {17, 247}, {47, 7}};
    for (int t = 0; t < 50; ++t) {
        SCOPED_TRACE("fade t " + std::to_string(t));
        const Value &line = r.Frame(71 + t);
        const auto volumes = CallsNamed(line, "bgm_volume");
        ASSERT_GE(volumes.size(), 1u);
        if (volume.count(t)) {
            EXPECT_FLOAT_EQ(static_cast<float>(volumes.at(0)[2].n), static_cast<float>(volume.at(t)));
        }
        const Value &q = line["q"];
        if (t < 16) {
            ASSERT_EQ(q.size(), 4u);
            EXPECT_TRUE(Rect(q[1]["d"], 257, 257, 126, 62));
            if (fadeItems.count(t)) {
                EXPECT_EQ(QuadAlpha(q[1]), fadeItems.at(t));
            }
        } else if (t < 48) {
            ASSERT_EQ(q.size(), 1u);
            if (fadeTitle.count(t)) {
                EXPECT_EQ(QuadAlpha(q[0]), fadeTitle.at(t));
            }
        } else {
            EXPECT_EQ(q.size(), 0u);
        }
        EXPECT_EQ(HasCall(line, "tex_load", "cgrp\\card.png"), t == 47);
        EXPECT_EQ(HasCall(line, "bgm_load", "csnd\\battle.mid"), t == 49);
        EXPECT_EQ(line["scene"].i(), t == 49 ? 2 : 1);
    }
    const auto cardLoads = CallsNamed(r.Frame(118), "tex_load");
    ASSERT_EQ(cardLoads.size(), 1u);
    EXPECT_TRUE(cardLoads.at(0)[3].b) << "the pack holds the card sheet";
    const Value &intro0 = r.Frame(120);
    EXPECT_EQ(intro0["timer"].i(), 50);
    for (int i = 0; i < 54; ++i) EXPECT_EQ(intro0["deck"][i].i(), i + 1);

    const Worked cover = {{49, 255}, {32, 255}, {31, 248}, {1, 8}, {0, 0}};
    for (int k = 0; k < 50; ++k) {
        const Value &line = r.Frame(121 + k);
        const int timer = 49 - k;
        ASSERT_EQ(line["scene"].i(), 2) << k;
        EXPECT_EQ(line["timer"].i(), timer);
        const Value &q = line["q"];
        ASSERT_EQ(q.size(), 6u) << k;
        EXPECT_EQ(q[0]["b"].i(), 0);
        EXPECT_TRUE(Rect(q[5]["s"], 171, 510, 1, 1));
        if (cover.count(timer)) {
            EXPECT_EQ(QuadAlpha(q[5]), cover.at(timer)) << k;
        }
        // The results come from the card sheet loaded during the fade.
        EXPECT_EQ(q[1]["t"].s, "cgrp\\card.png");
    }
    const Value &handOver = r.Frame(171);
    EXPECT_EQ(handOver["scene"].i(), 3);
    EXPECT_EQ(handOver["timer"].i(), 32);
    EXPECT_EQ(handOver["phase"].i(), 0);
    EXPECT_EQ(handOver["q"].size(), 5u);
    EXPECT_EQ(r.Frame(172)["scene"].i(), 3);
}

// Sliders and the back button through the real input path; the volumes
// chosen reach user.dat at the Escape that ends the run.
TEST_F(ScenesHeadless, OptionsSlidersThenEscape) {
    const GameRun &r = Start("options-sliders.dem", 400);
    EXPECT_EQ(r.LastFrame(), 112);   // Escape before frame 110: 110, 111, 112

    EXPECT_EQ(r.Frame(53)["scene"].i(), 6);
    EXPECT_EQ(r.Frame(69)["timer"].i(), 16);
    const struct {
        int frame;
        int bgm, se;
        int grab0, grab1;
        bool musicVolumeCall;
    } steps[] = {
        {71, 100, 100, 0, 0, false}, {72, 0, 100, 1, 0, true},   {73, 0, 100, 1, 0, true},
        {74, 50, 100, 1, 0, true},   {75, 50, 100, 1, 0, false}, {76, 50, 100, 1, 0, false},
        {77, 50, 100, 1, 0, false},  {78, 100, 100, 1, 0, true}, {80, 13, 100, 1, 0, true},
        {81, 13, 100, 0, 0, true},   {82, 13, 100, 0, 0, false}, {84, 13, 100, 0, 0, false},
        {86, 13, 100, 0, 0, false},  {88, 13, 1, 0, 1, false},   {89, 13, 50, 0, 0, false},
        {90, 13, 50, 0, 0, false},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE("frame " + std::to_string(s.frame));
        const Value &line = r.Frame(s.frame);
        ASSERT_EQ(line["scene"].i(), 6);
        EXPECT_EQ(line["bgm"].i(), s.bgm);
        EXPECT_EQ(line["se"].i(), s.se);
        EXPECT_EQ(line["grab"][0].i(), s.grab0);
        EXPECT_EQ(line["grab"][1].i(), s.grab1);
        const auto volumes = CallsNamed(line, "bgm_volume");
        ASSERT_EQ(volumes.size(), s.musicVolumeCall ? 1u : 0u);
        if (s.musicVolumeCall) {
            EXPECT_EQ(volumes.at(0)[2].n, s.bgm);
        }
        // The effect slider is heard only on its release.
        EXPECT_EQ(HasCall(line, "se_load", "csnd\\decide.wav"), s.frame == 89);
    }
    const Value &release = r.Frame(89);
    const auto seVolumes = CallsNamed(release, "se_volume");
    ASSERT_EQ(seVolumes.size(), 2u);   // on the effect held, then on cue 1
    for (const Value &c : seVolumes) EXPECT_EQ(c[2].n, 50.0);

    EXPECT_EQ(r.Frame(92)["timer"].i(), 32);
    EXPECT_EQ(r.Frame(106)["timer"].i(), 18);
    EXPECT_EQ(r.Frame(107)["scene"].i(), 0);
    EXPECT_EQ(r.Frame(107)["timer"].i(), 52);
    EXPECT_EQ(r.Frame(108)["q"].size(), 4u);
    EXPECT_TRUE(HasCall(r.Frame(110), "end_app"));

    EXPECT_TRUE(HasCall(r.Shutdown(), "file_write", "user.dat"));
    const auto writes = CallsNamed(r.Shutdown(), "file_write");
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes.at(0)[2].i(), 18);
    const auto saved = r.Read("user.dat");
    ASSERT_EQ(saved.size(), 18u);
    EXPECT_EQ(saved[0], 13);
    EXPECT_EQ(saved[1], 50);
}

// With the music at 0 the title music still loads (silently), the options
// reload it when open and release it when left at 0, and the match that
// follows switches no music at all.
TEST_F(ScenesHeadless, MusicAtVolumeZero) {
    std::vector<uint8_t> userDat(18, 0);
    userDat[1] = 100;
    const GameRun &r = Start("options-at-volume-zero.dem", 145, &userDat);
    ASSERT_EQ(r.LastFrame(), 145);

    const auto firstVolume = CallsNamed(r.Frame(1), "bgm_volume");
    ASSERT_EQ(firstVolume.size(), 1u);
    EXPECT_EQ(firstVolume.at(0)[2].n, 0.0);
    EXPECT_TRUE(HasCall(r.Frame(1), "bgm_load", "csnd\\title.mid"));

    EXPECT_EQ(r.Frame(69)["timer"].i(), 16);
    EXPECT_EQ(CallNames(r.Frame(69)),
              (std::vector<std::string>{"bgm_release", "bgm_load", "bgm_play", "bgm_volume"}));
    EXPECT_TRUE(HasCall(r.Frame(69), "bgm_load", "csnd\\title.mid"));
    EXPECT_EQ(CallsNamed(r.Frame(69), "bgm_volume").at(0)[2].n, 0.0);

    EXPECT_EQ(r.Frame(72)["timer"].i(), 32);
    EXPECT_TRUE(HasCall(r.Frame(72), "bgm_release"));
    EXPECT_EQ(r.Frame(87)["scene"].i(), 0);
    EXPECT_EQ(r.Frame(87)["timer"].i(), 52);

    EXPECT_EQ(r.Frame(90)["scene"].i(), 1);
    for (int f = 70; f <= 145; ++f) {
        if (f == 72) continue;
        for (const std::string &name : CallNames(r.Frame(f)))
            EXPECT_NE(name.rfind("bgm_", 0), 0u) << "frame " << f << " " << name;
    }
    EXPECT_EQ(r.Frame(140)["scene"].i(), 2);
    EXPECT_TRUE(HasCall(r.Frame(138), "tex_load", "cgrp\\card.png"));
}

// Quit through the menu: the fade, end_app when its timer reaches 48,
// nothing drawn after it, the two frames the platform still runs, and
// user.dat written.
TEST_F(ScenesHeadless, QuitThroughTheMenu) {
    const GameRun &r = Start("quit-through-menu.dem", 400);
    EXPECT_EQ(r.Frame(53)["scene"].i(), 5);
    for (int t = 0; t < 48; ++t) {
        const Value &line = r.Frame(54 + t);
        EXPECT_EQ(line["q"].size(), t < 16 ? 4u : 1u) << t;
        EXPECT_EQ(HasCall(line, "end_app"), t == 47) << t;
    }
    EXPECT_EQ(r.LastFrame(), 103);
    for (int f = 102; f <= 103; ++f) {
        const Value &line = r.Frame(f);
        EXPECT_EQ(line["q"].size(), 0u) << f;
        EXPECT_EQ(line["calls"].size(), 0u) << f;
        EXPECT_EQ(line["scene"].i(), 5);
        EXPECT_EQ(line["timer"].i(), 48);
    }
    const auto writes = CallsNamed(r.Shutdown(), "file_write");
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes.at(0)[2].i(), 18);
    EXPECT_EQ(r.Read("user.dat").size(), 18u);
}

// Escape during the title's fade-in ends the run two frames later with the
// normal save.
TEST_F(ScenesHeadless, EscapeQuits) {
    const GameRun &r = Start("escape-quits.dem", 400);
    EXPECT_EQ(r.LastFrame(), 32);
    EXPECT_TRUE(HasCall(r.Frame(30), "end_app"));
    EXPECT_EQ(r.Frame(32)["scene"].i(), 0);
    const auto writes = CallsNamed(r.Shutdown(), "file_write");
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes.at(0)[2].i(), 18);
    const auto saved = r.Read("user.dat");
    ASSERT_EQ(saved.size(), 18u);
    EXPECT_EQ(saved[0], 100);   // no file before: both volumes at 100
    EXPECT_EQ(saved[1], 100);
}
