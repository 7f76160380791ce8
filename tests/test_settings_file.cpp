// user.dat through real runs: what a file of each length gives, the save,
// and the save's safety.
#include "game_run.h"

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

namespace {

// Appending byte by byte keeps zero bytes, which building the string from a plain C literal would
// cut off at the first one. The cast keeps the low eight bits, so 200 and 0xff go in as those raw
// bytes whatever the sign of char.
std::string Bytes(std::initializer_list<int> v) {
    std::string s;
    for (int b : v) s += static_cast<char>(b);
    return s;
}

// Two volume bytes, then eight 16-bit counters, low byte first: three totals and five combos. The
// last pair, 8 and 1, makes 8 + 1 * 256 = 264, so a reader that swapped the bytes or dropped the
// high one would be caught.
const std::string Full = Bytes({30, 70, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 1});

}  // namespace

TEST(SettingsFile, WhatEachLengthGives) {
    struct Case {
        const char *name;
        bool exists;
        std::string bytes;
        // The byte count the trace must report for the read; -1 when there is no file to read.
        int read;
        int bgm, se;
        std::vector<int> total, combo;
    };
    // A missing file gives volumes of 100, but an empty one gives 0: once a file is there, what it
    // lacks counts as zero. A counter cut in half is zero as well, so 17 bytes lose the 8 of the
    // last combo. Volumes are signed bytes, hence 200 - 256 = -56, and a 19th byte is not read.
    const Case cases[] = {
        {"no file", false, "", -1, 100, 100, {0, 0, 0}, {0, 0, 0, 0, 0}},
        {"empty file", true, "", 0, 0, 0, {0, 0, 0}, {0, 0, 0, 0, 0}},
        {"one byte", true, Full.substr(0, 1), 1, 30, 0, {0, 0, 0}, {0, 0, 0, 0, 0}},
        {"two bytes", true, Full.substr(0, 2), 2, 30, 70, {0, 0, 0}, {0, 0, 0, 0, 0}},
        {"three bytes: half a counter", true, Full.substr(0, 3), 3, 30, 70, {0, 0, 0}, {0, 0, 0, 0, 0}},
        {"17 bytes", true, Full.substr(0, 17), 17, 30, 70, {1, 2, 3}, {4, 5, 6, 7, 0}},
        {"18 bytes", true, Full, 18, 30, 70, {1, 2, 3}, {4, 5, 6, 7, 264}},
        {"19 bytes", true, Full + "x", 18, 30, 70, {1, 2, 3}, {4, 5, 6, 7, 264}},
        {"volume byte 200", true, Bytes({200, 100}), 2, -56, 100, {0, 0, 0}, {0, 0, 0, 0, 0}},
        {"negative counter", true, Bytes({50, 50, 0xff, 0xff}), 4, 50, 50, {-1, 0, 0}, {0, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        GameRun run("settings");
        if (c.exists) run.Write("user.dat", c.bytes);
        ASSERT_EQ(run.Run("", "--seed 1 --frames 3"), 0) << c.name << ": " << run.err;
        const json::Value &setup = run.Frame(0);
        const auto reads = CallsNamed(setup, "file_read");
        ASSERT_EQ(reads.size(), 1u) << c.name;
        EXPECT_EQ(reads[0][2].i(), c.read) << c.name;
        EXPECT_EQ(setup["bgm"].i(), c.bgm) << c.name;
        EXPECT_EQ(setup["se"].i(), c.se) << c.name;
        EXPECT_EQ(setup["total"].ints(), c.total) << c.name;
        EXPECT_EQ(setup["combo"].ints(), c.combo) << c.name;
        // The save writes the values in memory back, 18 bytes.
        const auto writes = CallsNamed(run.Shutdown(), "file_write");
        ASSERT_EQ(writes.size(), 1u) << c.name;
        EXPECT_EQ(writes[0][2].i(), 18) << c.name;
        // The saved file has full length even when the one read was shorter or absent.
        const std::string saved = run.Read("user.dat");
        ASSERT_EQ(saved.size(), 18u) << c.name;
        // The cast makes the comparison signed on platforms where plain char is unsigned;
        // otherwise byte 200 would not equal -56 there.
        EXPECT_EQ(static_cast<int8_t>(saved[0]), c.bgm) << c.name;
        EXPECT_EQ(static_cast<int8_t>(saved[1]), c.se) << c.name;
        // Only a full read can come back byte for byte, since shorter files are filled up with
        // zeros. The 19-byte case lands here too and must have lost its extra byte.
        if (c.read == 18) {
            EXPECT_EQ(saved, Full) << c.name;
        }
    }
}

// A directory called user.dat can be neither read nor replaced by a file. The read then acts as
// with no file, and the failed save shows in the exit status and in a message naming the file.
TEST(SettingsFile, AFolderInItsPlaceGivesDefaultsAndAFailedSave) {
    GameRun run("settings-dir");
    std::filesystem::create_directory(run.dir / "user.dat");
    // The records not saved: a failed output, status 1.
    EXPECT_EQ(run.Run("", "--seed 1 --frames 2"), 1);
    EXPECT_EQ(CallsNamed(run.Frame(0), "file_read")[0][2].i(), -1);
    EXPECT_EQ(run.Frame(0)["bgm"].i(), 100);
    EXPECT_EQ(CallsNamed(run.Shutdown(), "file_write")[0][2].i(), -1);
    EXPECT_NE(run.err.find("user.dat"), std::string::npos) << run.err;
    // The failed save must not have removed or replaced the directory.
    EXPECT_TRUE(std::filesystem::is_directory(run.dir / "user.dat"));
}

TEST(SettingsFile, KillsNeverLeaveAPartialFile) {
    // The save goes through a temporary file renamed over the old one: a
    // kill at any moment leaves the old file or the new, whole.
    GameRun run("settings-kill");
    // Volumes 11 and 22 differ from the default 100, so a run that found the file missing and
    // saved defaults would show up as a changed file.
    const std::string old = Bytes({11, 22, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    run.Write("user.dat", old);
    const std::string cmd = std::string(VELMORA_EXE) + " --headless --root " + run.dir.string() +
                            " --frames 20";
    for (int i = 0; i < 60; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            // The shell's exec replaces the shell with the game, so pid is the game itself.
            // Without it SIGKILL could hit just the shell and leave the game running and writing.
            execl("/bin/sh", "sh", "-c", ("exec " + cmd).c_str(), static_cast<char *>(nullptr));
            // Reached only if execl fails. _exit ends the child at once, without running the
            // parent's exit handlers or returning into the test loop.
            _exit(127);
        }
        // The delay goes from 0 to 9.5 ms in steps of 0.5 ms, three times over in the 60 rounds,
        // to spread the kills over the run.
        std::this_thread::sleep_for(std::chrono::microseconds(500 * (i % 20)));
        kill(pid, SIGKILL);
        int st = 0;
        // Waiting makes sure the process is gone before the file is read. Until then a game that
        // ended by itself stays a zombie, so the kill above cannot reach a reused pid.
        waitpid(pid, &st, 0);
        const std::string now = run.Read("user.dat");
        ASSERT_EQ(now.size(), 18u) << "after kill " << i;
        EXPECT_EQ(now, old) << "after kill " << i;   // both runs save the same values
    }
}

TEST(SettingsFile, ReadOnlyFolderUsesThePreferenceFolder) {
    GameRun run("settings-ro");
    const std::string home = (run.dir / "home").string();
    std::filesystem::create_directories(home);
    std::filesystem::create_directories(run.dir / "game");
    std::filesystem::copy_file(run.dir / "data.bin", run.dir / "game" / "data.bin");
    // Done after the copy, which needs a writable folder. The execute bits stay because opening
    // files inside a directory requires them.
    std::filesystem::permissions(run.dir / "game", std::filesystem::perms::owner_read |
                                                       std::filesystem::perms::owner_exec |
                                                       std::filesystem::perms::group_read |
                                                       std::filesystem::perms::group_exec |
                                                       std::filesystem::perms::others_read |
                                                       std::filesystem::perms::others_exec);
    // Both variables point into the run's own folder, so the user's real preference folder is left
    // alone.
    std::string cmd = "HOME=" + home + " XDG_DATA_HOME=" + home + "/share " + std::string(VELMORA_EXE) +
                      " --headless --frames 2 --root " + (run.dir / "game").string();
    if (geteuid() == 0) {
        // Root may write anywhere: run as nobody, in folders nobody can use.
        std::filesystem::permissions(run.dir, std::filesystem::perms::all);
        std::filesystem::permissions(home, std::filesystem::perms::all);
        if (std::system("command -v setpriv >/dev/null") != 0) GTEST_SKIP() << "no setpriv";
        // setpriv starts a program, not a shell, so env is needed to turn the leading NAME=value
        // words into variables.
        cmd = "setpriv --reuid=65534 --regid=65534 --clear-groups env " + cmd;
    }
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(run.dir / "game" / "user.dat"));
    // file_size throws if the file is missing, which fails the test too.
    EXPECT_EQ(std::filesystem::file_size(home + "/share/velmora/user.dat"), 18u);
}

TEST(SettingsFile, BadCommandLinesWriteNothing) {
    struct Case { const char *args; std::string demo; const char *says; };
    // The number after run.dem is the line in the file, with comments and blank lines counted: the
    // bad fourth line is reported as 4. Frame 3 after frame 5 is refused as out of order.
    // 4294967297 is 2^32 + 1 and would pass as frame 1 if cut to 32 bits. The explicit length
    // keeps the NUL inside the string.
    const Case cases[] = {
        {"--bogus", "", "--bogus"},
        {"--frames x", "", "--frames"},
        {"--seed -1", "", "--seed"},
        {"--screenshot 5", "", "--screenshot"},
        {"--scale 5", "", "--scale"},
        {"--audio-out a.wav", "", "--audio-out"},
        {"--frames 5", "velmora-demo 2\n", "run.dem:1"},
        {"--frames 5", "velmora-demo 1\n5 1 1 0 0\n3 1 1 0 0\n", "run.dem:3"},
        {"--frames 5", "velmora-demo 1\n# a comment\n\n4 1 1 9 0\n", "run.dem:4"},
        {"--frames 5", "velmora-demo 1\n4 key\n", "run.dem:2"},
        {"--frames 5", "velmora-demo 1\nhello\n", "run.dem:2"},
        {"--frames 5", std::string("velmora-demo 1\n3\0 1 1 0 0\n", 27), "run.dem:2: NUL"},
        {"--frames 5", "velmora-demo 1\n0 1 1 0 0\n", "run.dem:2: frame 0 out of range"},
        {"--frames 5", "velmora-demo 1\n-4 key 27\n", "run.dem:2: frame -4 out of range"},
        {"--frames 5", "velmora-demo 1\n4294967297 close\n", "run.dem:2: frame 4294967297 out of range"},
        // Empty values (a headless run without --frames would never end).
        {"--frames 3 --replay ''", "", "--replay needs a value"},
        {"--frames 3 --trace ''", "", "--trace needs a value"},
        {"--frames 3 --record ''", "", "--record needs a value"},
        {"--frames 3 --audio-out ''", "", "--audio-out needs a value"},
        {"--frames 3 --root ''", "", "--root needs a value"},
        {"--frames 5", "", ""},
    };
    for (const Case &c : cases) {
        GameRun run("badargs");
        std::string args = c.args;
        if (std::string(c.args) == "--audio-out a.wav") {
            // Without --headless: the only case that leaves the harness's flag out.
            const std::string cmd = std::string(VELMORA_EXE) + " --root " + run.dir.string() + " " +
                                    c.args + " 2>" + (run.dir / "err.txt").string();
            EXPECT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 2);
            EXPECT_FALSE(std::filesystem::exists(run.dir / "user.dat"));
            continue;
        }
        if (!*c.says) {
            // A missing demo file.
            args += " --replay " + (run.dir / "missing.dem").string();
        }
        // Status 2 marks a refused command line or demo, apart from the 1 of a failed save.
        EXPECT_EQ(run.Run(c.demo, args), 2) << c.args << " " << c.demo;
        EXPECT_FALSE(std::filesystem::exists(run.dir / "user.dat")) << c.args;
        EXPECT_TRUE(run.lines.empty()) << c.args;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        // An empty string is found in any text, so the case without one looks for the missing
        // file's name instead.
        EXPECT_NE(run.err.find(*c.says ? c.says : "missing.dem"), std::string::npos) << run.err;
    }
}
