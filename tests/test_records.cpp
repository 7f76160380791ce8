// The records through every way a run can end: a closed pipe, two signals,
// two runs on one user.dat, a save that fails or cannot replace the file,
// links, outputs that name the game's own files, no home folder, a pack too
// large to search.  The records are never lost or torn, no file is written
// that should not be, and a failure is never reported as success.
#include "game_run.h"
#include "sys.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

namespace fs = std::filesystem;

namespace {

int Lines(const std::string &text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

const std::string &OldRecords = PlayerRecords();

// A demo that never ends on its own.
const std::string EndlessDemo = "velmora-demo 1\n1000000 0 0 0 0\n";

// A root of the game's (the pack, user.dat) and a work folder beside it
// for the run's own files.
struct Root {
    fs::path dir, work;
    explicit Root(const std::string &name) {
        dir = fs::temp_directory_path() / ("velmora-records-" + name + "-" + std::to_string(getpid()));
        work = dir.string() + "-work";
        Clear();
        fs::create_directories(dir);
        fs::create_directories(work);
        fs::copy_file(std::string(VELMORA_BUILD_DIR) + "/data.bin", dir / "data.bin");
        WriteFile(dir / "user.dat", OldRecords);
        WriteFile(work / "endless.dem", EndlessDemo);
    }
    ~Root() { Clear(); }
    void Clear() const {
        std::error_code ec;
        for (const fs::path &p : {dir, work}) {
            if (fs::exists(p, ec))
                for (const auto &e : fs::recursive_directory_iterator(p, ec))
                    fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
            fs::remove_all(p, ec);
        }
    }
    std::string Game() const { return std::string(VELMORA_EXE) + " --headless --root " + dir.string(); }
};

struct Ran {
    int status = -1;   // the exit status, or 128 + the signal that ended it
    std::string err;
};

// Runs a bash script; its standard error (the game's lines) is gathered.
Ran Bash(const Root &r, const std::string &script) {
    WriteFile(r.work / "run.sh", script);
    const std::string errPath = (r.work / "err.txt").string();
    const int rc = std::system(("bash " + (r.work / "run.sh").string() + " 2>" + errPath).c_str());
    Ran o;
    o.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    o.err = ReadFile(errPath);
    return o;
}

// Starts the game with args (split on spaces) with standard output on fd
// out (-1: as the test's); its pid.
pid_t Start(const std::string &cmd, int out, const fs::path &errFile) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (out >= 0) dup2(out, STDOUT_FILENO);
        const int e = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (e >= 0) dup2(e, STDERR_FILENO);
        signal(SIGPIPE, SIG_DFL);
        execl("/bin/sh", "sh", "-c", ("exec " + cmd).c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    return pid;
}

int Wait(pid_t pid) {
    int st = 0;
    waitpid(pid, &st, 0);
    return WIFEXITED(st) ? WEXITSTATUS(st) : WIFSIGNALED(st) ? 128 + WTERMSIG(st) : -1;
}

// Waits (up to 15 s) until the trace being written shows frame n.
bool FrameCame(const fs::path &partial, int n) {
    const std::string key = "\"k\":\"frame\",\"f\":" + std::to_string(n) + ",";
    for (int i = 0; i < 150; ++i) {
        if (ReadFile(partial).find(key) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

bool Root_() { return geteuid() == 0; }

}  // namespace

// ---------------------------------------------------------------------------
// Closed pipes and signals
// ---------------------------------------------------------------------------

// Each output sent down a pipe whose reader is already gone: the write
// fails (one line), the output is abandoned, the game plays on to its end,
// the records are saved and the status is 1 -- never a death by SIGPIPE.
TEST(RecordsEnding, AClosedPipeIsAFailedOutputNotAnEnd) {
    const char *outputs[] = {"--trace /dev/stdout", "--record /dev/stdout", "--audio-out /dev/stdout",
                             "--screenshot 5:/dev/stdout"};
    for (const char *output : outputs) {
        Root r("pipe");
        fs::remove(r.dir / "user.dat");
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        close(fds[0]);
        const pid_t pid = Start(r.Game() + " --frames 30 " + output, fds[1], r.work / "err.txt");
        close(fds[1]);
        const int status = Wait(pid);
        const std::string err = ReadFile(r.work / "err.txt");
        EXPECT_EQ(status, 1) << output << ": " << err;
        EXPECT_NE(err.find("cannot write"), std::string::npos) << output << ": " << err;
        EXPECT_EQ(Lines(err), 1) << output << ": " << err;
        EXPECT_EQ(ReadFile(r.dir / "user.dat").size(), 18u) << output << ": the records were not saved";
    }
}

// SIGTERM and SIGHUP together (what timeout and a log-out send) are one
// request: the run ends as the close box ends it, records saved, status 0.
TEST(RecordsEnding, ASecondSignalWithinTwoSecondsIsTheSameRequest) {
    const std::pair<int, int> pairs[] = {{SIGTERM, SIGHUP}, {SIGINT, SIGTERM}, {SIGHUP, SIGHUP}};
    for (const auto &[first, second] : pairs) {
        Root r("signals");
        const fs::path trace = r.work / "t.jsonl";
        const pid_t pid = Start(r.Game() + " --frames 100000000 --trace " + trace.string(), -1, r.work / "err.txt");
        ASSERT_TRUE(FrameCame(trace.string() + ".partial", 100)) << first;
        kill(pid, first);
        kill(pid, second);
        const int status = Wait(pid);
        const std::string what = std::to_string(first) + " then " + std::to_string(second);
        EXPECT_EQ(status, 0) << what << ": " << ReadFile(r.work / "err.txt");
        const std::string t = ReadFile(trace);
        EXPECT_NE(t.find("[\"file_write\",\"user.dat\",18]"), std::string::npos) << what << ": records not saved";
        EXPECT_NE(t.rfind("{\"k\":\"shutdown\""), std::string::npos) << what;
    }
}

// ---------------------------------------------------------------------------
// One run per records file
// ---------------------------------------------------------------------------

// A second run on the same records -- headless, whatever its options --
// is refused before it plays: one line, status 1, no output made, the
// records as the first run leaves them.  A lock that cannot be made is a
// refusal too, never a run without one.
TEST(RecordsLock, ASecondRunOnTheSameRecordsIsRefused) {
    Root r("lock");
    const fs::path firstTrace = r.work / "first.jsonl";
    const pid_t first = Start(r.Game() + " --replay " + (r.work / "endless.dem").string() + " --trace " +
                                  firstTrace.string(),
                              -1, r.work / "first.err");
    ASSERT_TRUE(FrameCame(firstTrace.string() + ".partial", 30));
    // Even with the first run's own trace name: the refusal comes before
    // any output is made, so the first run's FILE.partial stays.
    const Ran second = Bash(r, r.Game() + " --frames 5 --trace " + firstTrace.string() + "\n");
    EXPECT_EQ(second.status, 1) << second.err;
    EXPECT_NE(second.err.find("another copy"), std::string::npos) << second.err;
    EXPECT_EQ(Lines(second.err), 1) << second.err;
    EXPECT_EQ(ReadFile(r.dir / "user.dat"), OldRecords);
    kill(first, SIGTERM);
    EXPECT_EQ(Wait(first), 0) << ReadFile(r.work / "first.err");
    EXPECT_EQ(ReadFile(firstTrace).find("{\"k\":\"setup\""), 0u) << "the first run's trace was replaced";
    EXPECT_NE(ReadFile(firstTrace).find("{\"k\":\"shutdown\""), std::string::npos);
    // The lock went with the first run.
    EXPECT_EQ(Bash(r, r.Game() + " --frames 5\n").status, 0);

    // Something at the lock's name that cannot be a lock.
    for (const char *plant : {"mkdir", "mkfifo"}) {
        Root u("lock-unusable");
        ASSERT_EQ(Bash(u, std::string(plant) + " " + (u.dir / "user.dat.lock").string() + "\n").status, 0);
        const Ran o = Bash(u, u.Game() + " --frames 5\n");
        EXPECT_EQ(o.status, 1) << plant << ": " << o.err;
        EXPECT_NE(o.err.find("records lock"), std::string::npos) << plant << ": " << o.err;
        EXPECT_EQ(Lines(o.err), 1) << plant << ": " << o.err;
        EXPECT_EQ(ReadFile(u.dir / "user.dat"), OldRecords) << plant;
    }
}

// ---------------------------------------------------------------------------
// The save itself
// ---------------------------------------------------------------------------

namespace {

// What a save does to what stands at its name, run in a child of its own
// (a file-size limit, a mount namespace): the result, or -1 when the child
// could not set its case up.
int SaveInChild(const std::function<bool()> &setUp, const fs::path &path, const std::string &bytes) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (!setUp()) _exit(100);
        _exit(SaveFile(path.string(), bytes.data(), bytes.size(), nullptr));
    }
    const int st = Wait(pid);
    return st == 100 ? -1 : st;
}

}  // namespace

// The one save of user.dat and velmora.cfg, against everything that can
// stand at its name or its temporary name: it writes a whole new file or
// leaves the old one as it was, never writes through a link or waits on a
// pipe, and says which.
TEST(RecordsSave, WholeOrUntouchedWhateverStandsThere) {
    const std::string fresh = "new records, 24 bytes..";
    struct Case {
        const char *name;
        const char *plant;   // shell; $F the file, $T its temporary name, $V a victim
        SaveResult result;
        bool replaced;       // the file holds the new bytes afterwards
    };
    const Case cases[] = {
        {"no file yet", "", SAVE_DONE, true},
        {"an old file", "printf old >\"$F\"", SAVE_DONE, true},
        {"a link planted at the temporary name", "printf old >\"$F\"; ln -s \"$V\" \"$T\"", SAVE_DONE, true},
        {"a pipe planted at the temporary name", "printf old >\"$F\"; mkfifo \"$T\"", SAVE_DONE, true},
        {"a file the user made read-only", "printf old >\"$F\"; chmod 444 \"$F\"", SAVE_READ_ONLY, false},
        {"a folder of that name", "mkdir \"$F\"", SAVE_FAILED, false},
        {"a pipe of that name", "mkfifo \"$F\"", SAVE_FAILED, false},
        {"a folder that does not exist", "rm -r \"$(dirname \"$F\")\"", SAVE_FAILED, false},
    };
    for (const Case &c : cases) {
        Root r("save");
        const fs::path file = r.dir / "sub" / "user.dat";
        fs::create_directories(file.parent_path());
        const fs::path victim = r.work / "victim";
        WriteFile(victim, "precious");
        const std::string tmp = file.string() + ".tmp" + std::to_string(getpid());
        ASSERT_EQ(Bash(r, std::string("F=") + file.string() + " T=" + tmp + " V=" + victim.string() + "; " + c.plant +
                              "\n")
                      .status,
                  0)
            << c.name;
        const bool wasDir = fs::is_directory(file);
        std::string why;
        EXPECT_EQ(SaveFile(file.string(), fresh.data(), fresh.size(), &why), c.result) << c.name;
        if (c.result != SAVE_DONE) {
            EXPECT_FALSE(why.empty()) << c.name;
        }
        EXPECT_EQ(ReadFile(victim), "precious") << c.name;
        if (c.replaced) {
            EXPECT_EQ(ReadFile(file), fresh) << c.name;
        } else if (fs::is_regular_file(file)) {
            EXPECT_EQ(ReadFile(file), "old") << c.name;
        }
        EXPECT_EQ(fs::is_directory(file), wasDir) << c.name;
        EXPECT_FALSE(fs::exists(fs::symlink_status(tmp))) << c.name << ": the temporary file left behind";
    }

    // A file's permissions stay its own.
    Root r("save-mode");
    const fs::path file = r.dir / "user.dat";
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_EQ(SaveFile(file.string(), fresh.data(), fresh.size(), nullptr), SAVE_DONE);
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    // A full disk (a file-size limit under the file's size).
    EXPECT_EQ(SaveInChild(
                  [] {
                      signal(SIGXFSZ, SIG_IGN);
                      const rlimit lim{4, 4};
                      return setrlimit(RLIMIT_FSIZE, &lim) == 0;
                  },
                  file, "far more than four bytes"),
              SAVE_FAILED);
    EXPECT_EQ(ReadFile(file), fresh);
}

// A user.dat mounted over its name on its own (a container's -v
// ./user.dat:...): the rename cannot replace it, so it is written in place,
// flushed, with one line; the game's status stays 0.
TEST(RecordsSave, AFileMountedOnItsOwnIsWrittenInPlace) {
    if (!Root_()) GTEST_SKIP() << "mounts need root";
    Root r("mounted");
    const fs::path outside = r.work / "host-user.dat";
    WriteFile(outside, OldRecords);
    const fs::path file = r.dir / "user.dat";
    const std::string fresh = "eighteen new bytes";
    const int result = SaveInChild(
        [&] {
            return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                   mount(outside.c_str(), file.c_str(), nullptr, MS_BIND, nullptr) == 0;
        },
        file, fresh);
    if (result < 0) GTEST_SKIP() << "no bind mount here";
    EXPECT_EQ(result, SAVE_IN_PLACE);
    EXPECT_EQ(ReadFile(outside), fresh);

    // The game itself, in a mount namespace of its own.
    if (std::system("command -v unshare >/dev/null") != 0) return;
    WriteFile(outside, OldRecords);
    const Ran o = Bash(r, "exec unshare -m --propagation private sh -c 'mount --bind " + outside.string() + " " +
                              file.string() + " && exec " + r.Game() + " --frames 5'\n");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.err.find("written in place"), std::string::npos) << o.err;
    EXPECT_EQ(Lines(o.err), 1) << o.err;
    EXPECT_EQ(ReadFile(outside).size(), 18u);
}

// A user.dat that is a link (to a file in another folder, or a relative
// link) is read through and saved to its target, in the target's folder:
// the link stays a link.
TEST(RecordsSave, ALinkedUserDatIsSavedToItsTarget) {
    for (const bool relative : {false, true}) {
        Root r("linked");
        const fs::path target = r.work / "kept" / "records.dat";
        fs::create_directories(target.parent_path());
        WriteFile(target, OldRecords);
        fs::remove(r.dir / "user.dat");
        fs::create_symlink(relative ? fs::path("..") / r.work.filename() / "kept" / "records.dat" : target,
                           r.dir / "user.dat");
        const fs::path trace = r.work / "t.jsonl";
        const Ran o = Bash(r, r.Game() + " --frames 5 --trace " + trace.string() + "\n");
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_NE(ReadFile(trace).find("[\"file_read\",\"user.dat\",18]"), std::string::npos) << relative;
        EXPECT_TRUE(fs::is_symlink(r.dir / "user.dat")) << relative << ": the link was replaced";
        EXPECT_EQ(ReadFile(target).size(), 18u) << relative;
        EXPECT_EQ(ReadFile(target).substr(0, 2), OldRecords.substr(0, 2)) << relative;
        for (const auto &e : fs::directory_iterator(target.parent_path()))
            EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    }
}

// ---------------------------------------------------------------------------
// Outputs that would overwrite the game's own files
// ---------------------------------------------------------------------------

// An output naming any file the game reads or writes, or the .partial name
// another output is written through, is refused before anything is made:
// status 2, one line, every file as it was.
TEST(RecordsOutputs, AnOutputNamingTheGamesOwnFilesIsRefused) {
    struct Case {
        const char *name;
        std::string args;   // R: the root, W: the work folder
    };
    const Case cases[] = {
        {"the trace as the settings", "--trace R/velmora.cfg"},
        {"a screenshot as the settings", "--screenshot 5:R/velmora.cfg"},
        {"the trace as the pack", "--trace R/data.bin"},
        {"the sound as a data file", "--audio-out R/data/cgrp/new.png"},
        {"the trace as the records lock", "--trace R/user.dat.lock"},
        {"the trace as the demo's partial file", "--trace W/A.partial --record W/A"},
        {"the recording as the trace's partial file", "--record W/B.partial --trace W/B"},
        {"the trace as the soundfont", "--trace W/font.sf2"},
    };
    for (const Case &c : cases) {
        Root r("clash");
        fs::create_directories(r.dir / "data" / "cgrp");
        WriteFile(r.dir / "velmora.cfg", "fullscreen = 0\n");
        WriteFile(r.dir / "user.dat.lock", "");
        WriteFile(r.work / "font.sf2", "a soundfont");
        const std::string pack = ReadFile(r.dir / "data.bin");
        std::string args = c.args;
        for (size_t at; (at = args.find("R/")) != std::string::npos;) args.replace(at, 2, r.dir.string() + "/");
        for (size_t at; (at = args.find("W/")) != std::string::npos;) args.replace(at, 2, r.work.string() + "/");
        const Ran o = Bash(r, "VELMORA_SOUNDFONT=" + (r.work / "font.sf2").string() + " " + r.Game() +
                                  " --frames 5 " + args + "\n");
        EXPECT_EQ(o.status, 2) << c.name << ": " << o.err;
        EXPECT_EQ(Lines(o.err), 1) << c.name << ": " << o.err;
        EXPECT_EQ(ReadFile(r.dir / "velmora.cfg"), "fullscreen = 0\n") << c.name;
        EXPECT_EQ(ReadFile(r.dir / "data.bin"), pack) << c.name;
        EXPECT_EQ(ReadFile(r.dir / "user.dat"), OldRecords) << c.name;
        EXPECT_EQ(ReadFile(r.work / "font.sf2"), "a soundfont") << c.name;
        EXPECT_EQ(fs::file_size(r.dir / "user.dat.lock"), 0u) << c.name;
        for (const char *made : {"A", "A.partial", "B", "B.partial"})
            EXPECT_FALSE(fs::exists(r.work / made)) << c.name << ": " << made << " was made";
        EXPECT_FALSE(fs::exists(r.dir / "data" / "cgrp" / "new.png.partial")) << c.name;
    }
}

// ---------------------------------------------------------------------------
// No home folder
// ---------------------------------------------------------------------------

// An installed game (its pack in ../share/velmora) run with neither HOME
// nor XDG_DATA_HOME: the records go to the account's home; with no home at
// all they are not saved (one line, status 1), never into the program's
// folder, however open that folder is.
TEST(RecordsHome, NoHomeNeverMeansTheProgramsFolder) {
    if (!Root_()) GTEST_SKIP() << "needs root (runs the game as nobody, and mounts)";
    if (std::system("command -v setpriv >/dev/null && command -v unshare >/dev/null") != 0)
        GTEST_SKIP() << "setpriv and unshare are needed";
    Root r("home");
    const fs::path games = r.work / "usr" / "games", share = r.work / "usr" / "share" / "velmora";
    fs::create_directories(games);
    fs::create_directories(share);
    fs::copy_file(VELMORA_EXE, games / "velmora");
    fs::copy_file(r.dir / "data.bin", share / "data.bin");
    for (const fs::path &p : {r.work, r.work / "usr", games, share.parent_path(), share})
        fs::permissions(p, fs::perms::all);
    const std::string game = (games / "velmora").string() + " --headless --frames 5";

    // nobody's home (/nonexistent) is no folder.
    const Ran none = Bash(r, "exec env -u HOME -u XDG_DATA_HOME setpriv --reuid=65534 --regid=65534 --clear-groups " +
                                 game + "\n");
    EXPECT_EQ(none.status, 1) << none.err;
    EXPECT_NE(none.err.find("no home folder"), std::string::npos) << none.err;
    EXPECT_EQ(Lines(none.err), 1) << none.err;
    EXPECT_FALSE(fs::exists(games / "user.dat"));
    EXPECT_FALSE(fs::exists(games / "user.dat.lock"));

    // root's home from the account, here a folder of the test's own over it.
    const Ran passwd = Bash(r, "exec unshare -m --propagation private sh -c 'mount -t tmpfs none ~root && env -u HOME "
                               "-u XDG_DATA_HOME " + game + " && test $(stat -c %s ~root/.local/share/velmora/user.dat) = 18'\n");
    EXPECT_EQ(passwd.status, 0) << passwd.err;
    EXPECT_FALSE(fs::exists(games / "user.dat"));
}

// ---------------------------------------------------------------------------
// A pack too large to search
// ---------------------------------------------------------------------------

namespace {

void Put(std::string &out, uint64_t v, int n) {
    for (int i = 0; i < n; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A ZIP archive of count empty stored entries, with the 64-bit end records
// once the count passes 65,535.
std::string ManyEntries(uint64_t count) {
    std::string data, dir;
    for (uint64_t i = 0; i < count; ++i) {
        const std::string name = "e" + std::to_string(i);
        const uint64_t at = data.size();
        Put(data, 0x04034b50, 4);
        Put(data, 20, 2), Put(data, 0, 2), Put(data, 0, 2), Put(data, 0, 4), Put(data, 0, 4);
        Put(data, 0, 4), Put(data, 0, 4), Put(data, name.size(), 2), Put(data, 0, 2);
        data += name;
        Put(dir, 0x02014b50, 4);
        Put(dir, 20, 2), Put(dir, 20, 2), Put(dir, 0, 2), Put(dir, 0, 2), Put(dir, 0, 4), Put(dir, 0, 4);
        Put(dir, 0, 4), Put(dir, 0, 4), Put(dir, name.size(), 2), Put(dir, 0, 2), Put(dir, 0, 2);
        Put(dir, 0, 2), Put(dir, 0, 2), Put(dir, 0, 4), Put(dir, at, 4);
        dir += name;
    }
    std::string zip = data + dir;
    const uint64_t dirAt = data.size(), dirSize = dir.size();
    const bool wide = count > 0xFFFF;
    if (wide) {
        const uint64_t recAt = zip.size();
        Put(zip, 0x06064b50, 4), Put(zip, 44, 8), Put(zip, 45, 2), Put(zip, 45, 2), Put(zip, 0, 4), Put(zip, 0, 4);
        Put(zip, count, 8), Put(zip, count, 8), Put(zip, dirSize, 8), Put(zip, dirAt, 8);
        Put(zip, 0x07064b50, 4), Put(zip, 0, 4), Put(zip, recAt, 8), Put(zip, 1, 4);
    }
    Put(zip, 0x06054b50, 4), Put(zip, 0, 2), Put(zip, 0, 2);
    Put(zip, wide ? 0xFFFF : count, 2), Put(zip, wide ? 0xFFFF : count, 2);
    Put(zip, dirSize, 4), Put(zip, dirAt, 4), Put(zip, 0, 2);
    return zip;
}

}  // namespace

// A pack of more than 65,536 entries is not mounted (one line), and the
// game goes on as with no pack: the data folder when there is one, else
// every picture missing.  A pack at the cap is read.
TEST(RecordsPack, APackOverTheCapIsNotMounted) {
    for (const bool folder : {false, true}) {
        Root r("pack");
        WriteFile(r.dir / "data.bin", ManyEntries(65537));
        if (folder) fs::create_directory_symlink(std::string(VELMORA_SOURCE_DIR) + "/data", r.dir / "data");
        const fs::path trace = r.work / "t.jsonl";
        const Ran over = Bash(r, r.Game() + " --frames 5 --trace " + trace.string() + "\n");
        EXPECT_EQ(over.status, 0) << over.err;
        EXPECT_NE(over.err.find("65537 entries"), std::string::npos) << over.err;
        EXPECT_EQ(Lines(over.err), 1) << over.err;
        const std::string t = ReadFile(trace);
        int loads = 0;
        for (size_t at = t.find("[\"tex_load\","); at != std::string::npos; at = t.find("[\"tex_load\",", at + 1)) {
            const std::string call = t.substr(at, t.find(']', at) - at);
            EXPECT_EQ(call.substr(call.size() - 5), folder ? ",true" : "false") << call << " (data folder: " << folder << ")";
            ++loads;
        }
        EXPECT_GT(loads, 0);
    }

    Root r("pack-at-cap");
    WriteFile(r.dir / "data.bin", ManyEntries(65536));
    const Ran at = Bash(r, r.Game() + " --frames 5\n");
    EXPECT_EQ(at.status, 0) << at.err;
    EXPECT_EQ(at.err.find("entries"), std::string::npos) << at.err;
}
