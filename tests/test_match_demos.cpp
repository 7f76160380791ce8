// Whole rounds played through demo files, read off the trace.
#include "game_run.h"

namespace {

int FirstFrame(const GameRun &run, int from, bool (*test)(const json::Value &)) {
    for (size_t f = static_cast<size_t>(from); f + 1 < run.lines.size(); ++f)
        if (test(run.lines[f])) return static_cast<int>(f);
    return -1;
}

}  // namespace

TEST(MatchDemo, FirstRoundTimeline) {
    GameRun run("first-round");
    const std::string demo = [] {
        std::ifstream f(std::string(VELMORA_SOURCE_DIR) + "/tests/demos/first-round.dem");
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }();
    ASSERT_EQ(run.Run(demo, "--frames 1000"), 0) << run.err;
    // The match scene starts with timer 32 in phase 0; the deal ends 32 + 119 frames later.
    const int match = FirstFrame(run, 1, [](const json::Value &l) { return l["scene"].i() == 3; });
    EXPECT_EQ(match, 154);
    EXPECT_EQ(run.Frame(match)["timer"].i(), 32);
    const int turn = FirstFrame(run, match, [](const json::Value &l) { return l["phase"].i() == 1; });
    EXPECT_EQ(turn, match + 32 + 119);
    EXPECT_EQ(run.Frame(turn)["hands"][0].size(), 7u);

    // Each card: the timer set to 8(j + 1) in the click frame, back to 0 8
    // frames later (the fifth runs on to 80 and into the 16-frame pause).
    for (int j = 0; j < 5; ++j) {
        const int click = 320 + 10 * j;
        EXPECT_EQ(run.Frame(click)["timer"].i(), 8 * (j + 1)) << j;
        EXPECT_EQ(run.Frame(click)["rows"][0][j].i(), j + 1) << j;
        if (j < 4) {
            EXPECT_EQ(run.Frame(click + 8)["timer"].i(), 0) << j;
        }
    }
    EXPECT_EQ(run.Frame(360 + 8)["timer"].i(), 80);
    EXPECT_EQ(run.Frame(360 + 24)["timer"].i(), 0);

    // The commit: 16 frames to phase 2, the computer's row chosen at the click.
    EXPECT_EQ(run.Frame(400)["timer"].i(), 96);
    for (int h : run.Frame(400)["rows"][1].ints()) EXPECT_GT(h, 0);
    EXPECT_EQ(run.Frame(415)["phase"].i(), 1);
    EXPECT_EQ(run.Frame(416)["phase"].i(), 2);
    for (int c : run.Frame(416)["rows"][0].ints()) EXPECT_GT(c, 0);

    // The round ends, is counted, and the next deal begins.
    const int result = FirstFrame(run, 416, [](const json::Value &l) { return l["phase"].i() == 5; });
    ASSERT_GT(result, 0);
    const std::vector<int> m = run.Frame(result)["match"].ints();
    EXPECT_EQ(m[0] + m[1] + m[2], 1);
    EXPECT_EQ(run.Frame(result)["total"].ints(), m);
    EXPECT_EQ(run.Frame(result + 63)["phase"].i(), 5);
    EXPECT_EQ(run.Frame(result + 64)["phase"].i(), 0);
    for (int c : run.Frame(result + 64)["rows"][0].ints()) EXPECT_EQ(c, 0);
}

TEST(MatchDemo, TakeBackAndTheMenu) {
    GameRun run("take-back");
    std::ifstream f(std::string(VELMORA_SOURCE_DIR) + "/tests/demos/take-back.dem");
    std::stringstream ss;
    ss << f.rdbuf();
    ASSERT_EQ(run.Run(ss.str(), "--frames 450"), 0) << run.err;
    EXPECT_EQ(run.Frame(339)["rows"][0].ints(), (std::vector<int>{1, 2, 0, 0, 0}));
    EXPECT_EQ(run.Frame(340)["timer"].i(), 64);
    EXPECT_EQ(run.Frame(355)["rows"][0].ints(), (std::vector<int>{1, 2, 0, 0, 0}));
    EXPECT_EQ(run.Frame(356)["rows"][0].ints(), (std::vector<int>{0, 0, 0, 0, 0}));
    EXPECT_EQ(run.Frame(356)["timer"].i(), 0);
    // No input during the countdown: nothing lit.
    EXPECT_EQ(run.Frame(345)["hover"][0].i(), 0);
    EXPECT_EQ(run.Frame(370)["mode"].i(), 1);
    EXPECT_EQ(run.Frame(370)["timer"].i(), 16);
    EXPECT_EQ(run.Frame(386)["timer"].i(), 0);
    EXPECT_EQ(run.Frame(400)["timer"].i(), 32);
    EXPECT_EQ(run.Frame(416)["mode"].i(), 0);
}
