// Headless runs as outside tools see them: the trace's shape, the end of a
// run, demo input, recording and timedemo.
#include "game_run.h"

#include <regex>

// Five frames make seven trace lines: the set-up as frame 0, frames 1 to 5, and the shutdown. The
// length is asserted before anything is indexed, so a run that stopped early ends the test here.
TEST(Headless, TraceLinesOfAShortRun) {
    GameRun run("trace");
    ASSERT_EQ(run.Run("", "--seed 1 --frames 5"), 0) << run.err;
    ASSERT_EQ(run.lines.size(), 7u);
    EXPECT_EQ(run.Frame(0)["k"].s, "setup");
    for (int f = 1; f <= 5; ++f) {
        EXPECT_EQ(run.Frame(f)["k"].s, "frame");
        EXPECT_EQ(run.Frame(f)["f"].i(), f);
        EXPECT_TRUE(run.Frame(f).has("q"));
        EXPECT_EQ(run.Frame(f)["drop"].size(), 2u);
    }
    EXPECT_EQ(run.Shutdown()["k"].s, "shutdown");

    // The engine settings and the set-up, in their order.
    std::vector<std::string> names;
    // A call is an array with its name first and its arguments from index 1 on.
    for (const json::Value &c : run.Frame(0)["calls"].a) names.push_back(c[0].s);
    const std::vector<std::string> expected = {
        "app_name",    "screen_mode", "frame_rate", "boot_messages", "resource_path",
        "show_cursor", "subsystems",  "start_graphics", "seed",      "tex_load",
        "tex_load",    "tex_load",    "batch_create", "batch_tex",   "batch_create",
        "batch_tex",   "alpha_test",  "blend_mode", "file_read"};
    EXPECT_EQ(names, expected);
    // The indices below are places in the list above, so a call added or moved there shifts them:
    // 9 is the first tex_load, 12 and 14 the two batch_create calls.
    const json::Value &calls = run.Frame(0)["calls"];
    EXPECT_EQ(calls[0][1].s, "Velmora");
    EXPECT_EQ(calls[1].ints().size(), 4u);
    EXPECT_EQ(calls[4][2].s, "data");
    EXPECT_EQ(calls[4][3].s, "data.bin");
    EXPECT_EQ(calls[8][1].i(), 1);
    EXPECT_EQ(calls[9][1].s, "cgrp\\back.png");
    EXPECT_EQ(calls[9][2].i(), 14);
    EXPECT_EQ(calls[12][1].i(), 390);
    EXPECT_EQ(calls[14][1].i(), 36);
    for (const char *key : {"scene", "timer", "phase", "mode", "deck", "hands", "rows", "counts",
                            "match", "total", "combo", "bgm", "se", "swing", "grab", "hover",
                            "sound", "music", "mouse"})
        EXPECT_TRUE(run.Frame(3).has(key)) << key;
    // Shutdown: textures, sound and music released, then the save.
    std::vector<std::string> last;
    for (const json::Value &c : run.Shutdown()["calls"].a) last.push_back(c[0].s);
    EXPECT_EQ(last, (std::vector<std::string>{"tex_release", "tex_release", "se_release",
                                              "bgm_release", "file_write"}));
}

TEST(Headless, EndOfARun) {
    struct Case { const char *name; const char *demo; size_t frames; int endAppFrame; };
    // The close box ends the run after as many frames as Escape does but leaves no end_app call in
    // the trace, hence -1. With another key the run goes on to the 30 frames of the command line.
    const Case cases[] = {
        // Escape before frame 10: frames 10, 11 and 12 run.
        {"escape", "velmora-demo 1\n10 key 27\n", 12, 10},
        {"close box", "velmora-demo 1\n10 close\n", 12, -1},
        {"a second request does not extend the first", "velmora-demo 1\n10 key 27\n11 key 27\n", 12, 10},
        {"other keys do nothing", "velmora-demo 1\n10 key 13\n", 30, -1},
    };
    for (const Case &c : cases) {
        GameRun run("end");
        ASSERT_EQ(run.Run(c.demo, "--seed 1 --frames 30"), 0) << c.name;
        // Two lines more than frames, for set-up and shutdown: 12 frames give 14 lines.
        EXPECT_EQ(run.lines.size(), c.frames + 2) << c.name;
        int endAt = -1;
        // Starts after the set-up line and stops before the shutdown line, so f is the frame
        // number; only the first end_app is kept.
        for (size_t f = 1; f + 1 < run.lines.size(); ++f)
            if (!CallsNamed(run.lines[f], "end_app").empty() && endAt < 0) endAt = static_cast<int>(f);
        EXPECT_EQ(endAt, c.endAppFrame) << c.name;
        // However the run ended, the save is written at its full length.
        EXPECT_EQ(run.Read("user.dat").size(), 18u) << c.name;
    }
}

// A demo line is frame, x, y, button bits (1 left, 2 right) and wheel, and it holds until the next
// one. A button reads 2 in the frame it goes down, 3 while held, 1 in the frame it is let go, then
// 0: left goes 2, 3, 3, 1, 0 over frames 5 to 9. The wheel is a position, not a step, so a second
// 120 leaves it at 120. Points outside the picture come through unclamped.
TEST(Headless, DemoMouseGivesButtonStates) {
    GameRun run("mouse");
    ASSERT_EQ(run.Run("velmora-demo 1\n"
                      "3 10 20 0 0\n"
                      "5 11 22 1 0   # left down\n"
                      "6 11 22 3 120 # right down too, a notch forward\n"
                      "8 -5 700 0 120\n",
                      "--seed 1 --frames 9"),
              0);
    // x, y, wheel, left, right, middle
    const std::vector<std::vector<int>> expected = {
        {0, 0, 0, 0, 0, 0},      {0, 0, 0, 0, 0, 0},      {10, 20, 0, 0, 0, 0},
        {10, 20, 0, 0, 0, 0},    {11, 22, 0, 2, 0, 0},    {11, 22, 120, 3, 2, 0},
        {11, 22, 120, 3, 3, 0},  {-5, 700, 120, 1, 1, 0}, {-5, 700, 120, 0, 0, 0}};
    for (int f = 1; f <= 9; ++f) EXPECT_EQ(run.Frame(f)["mouse"].ints(), expected[f - 1]) << f;
}

TEST(Headless, RecordingReplaysToTheSameFrames) {
    GameRun first("record");
    // The mouse state lasts until the next line, so a one-frame click needs a second line to let
    // the button go. Neither run gets --seed; the seed travels in the demo and has to survive
    // recording.
    const std::string demo =
        "velmora-demo 1\nseed 77\n"
        "60 300 280 0 0\n61 300 280 1 0\n62 300 280 0 0\n"     // play
        "300 120 400 1 0\n301 120 400 0 0\n"                   // a card, once dealt
        "340 200 400 1 0\n341 200 400 0 0\n"
        "400 10 10 2 0\n401 10 10 0 0\n"                       // take back
        "450 50 50 0 120\n";
    ASSERT_EQ(first.Run(demo, "--frames 500 --record " + (first.dir / "rec.dem").string()), 0);
    const std::string recorded = first.Read("rec.dem");
    // rfind from position 0 can match only at the start, so this asks whether the recording begins
    // with the header and the seed.
    EXPECT_EQ(recorded.rfind("velmora-demo 1\nseed 77\n", 0), 0u) << recorded;

    GameRun second("replay");
    ASSERT_EQ(second.Run(recorded, "--frames 500"), 0);
    // Equal lengths first, since the loop uses one index for both traces.
    ASSERT_EQ(first.lines.size(), second.lines.size());
    for (size_t i = 0; i < first.lines.size(); ++i) {
        for (const char *key : {"scene", "timer", "phase", "hands", "rows", "mouse", "hover"})
            ASSERT_EQ(json::Value(first.lines[i][key]).ints(), json::Value(second.lines[i][key]).ints())
                << "line " << i << " " << key;
        // Here the number of entries is compared, not what they hold.
        ASSERT_EQ(first.lines[i]["q"].size(), second.lines[i]["q"].size()) << "line " << i;
    }
}

TEST(Headless, TimedemoPrintsItsSpeed) {
    GameRun run("timedemo");
    // The command below has no --frames; the 1000 frames expected match the frame number of the
    // demo's last line.
    run.Write("d.dem", "velmora-demo 1\nseed 3\n1000 1 1 0 0\n");
    const std::string cmd = std::string(VELMORA_EXE) + " --timedemo --root " + run.dir.string() +
                            " --replay " + (run.dir / "d.dem").string() + " > " +
                            (run.dir / "out.txt").string();
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string out = run.Read("out.txt");
    // The time and speed depend on the machine, so only their form is checked: "1000 frames in
    // 0.50 s: 2000 fps" would pass.
    EXPECT_TRUE(std::regex_search(out, std::regex("^1000 frames in [0-9.]+ s: [0-9]+ fps\n$"))) << out;
}
