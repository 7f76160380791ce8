// Faults through real runs of the game: its data files missing, cut short,
// noise or of another kind, a damaged pack, no soundfont, a settings file
// that cannot be read or written, no display.  A fault the game can live
// with must leave the run exactly as a clean run goes -- the same state in
// every frame, the same records saved -- with the trace showing the failed
// loads; a fault that stops the game from starting must end it with a
// message and leave user.dat as it was.
#include "game_run.h"

#include <signal.h>
#include <sys/stat.h>

#include <random>

namespace fs = std::filesystem;

namespace {

// The settings file every run starts from.
const std::string &OldUserDat = PlayerRecords();

// A round, the row taken back, the command menu, Escape at frame 920.
const std::string DemoFile = std::string(VELMORA_SOURCE_DIR) + "/tests/robust/demos/round-then-menu.dem";

// A folder standing for the game's: a copy of data/, the pack, or both,
// and user.dat.  The run's own files (its script, trace and messages) go
// to a folder beside it that anyone may write.
struct Folder {
    fs::path dir, work;
    Folder(const std::string &name, bool dataFolder, bool pack) {
        dir = fs::temp_directory_path() / ("velmora-faults-" + name + "-" + std::to_string(getpid()));
        work = dir.string() + "-work";
        fs::remove_all(dir);
        fs::remove_all(work);
        fs::create_directories(dir);
        fs::create_directories(work);
        fs::permissions(work, fs::perms::all);
        if (dataFolder) fs::copy(std::string(VELMORA_SOURCE_DIR) + "/data", dir / "data", fs::copy_options::recursive);
        if (pack) fs::copy_file(std::string(VELMORA_BUILD_DIR) + "/data.bin", dir / "data.bin");
        WriteFile(dir / "user.dat", OldUserDat);
    }
    ~Folder() {
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, ec);
        fs::permissions(dir / "user.dat", fs::perms::owner_read | fs::perms::owner_write, ec);
        fs::remove_all(dir, ec);
        fs::remove_all(work, ec);
    }
    // Lets another user (nobody) use the folder.
    void OpenToAll() const {
        for (const auto &e : fs::recursive_directory_iterator(dir))
            if (e.is_directory()) fs::permissions(e.path(), fs::perms::all);
        fs::permissions(dir, fs::perms::all);
    }
};

struct Outcome {
    int status = -1;
    std::string trace, err, userdat;
};

// Runs the game on the demo in the folder, headless unless args say
// otherwise.  before: shell statements run first (a limit, a variable);
// wrap: the command the game is started through.  Its messages come
// through a pipe, so that a file-size limit on the game does not cut them.
Outcome Play(const Folder &f, const std::string &before = "", const std::string &wrap = "",
             const std::string &args = "--headless", bool trace = true, const std::string &demo = DemoFile) {
    const fs::path tracePath = f.work / "t.jsonl", errPath = f.work / "err.txt";
    std::string game = std::string(VELMORA_EXE) + " " + args + " --root " + f.dir.string() +
                       " --replay " + demo;
    if (trace) game += " --trace " + tracePath.string();
    WriteFile(f.work / "run.sh", "{ " + before + " exec " + wrap + " " + game + "; } 2>&1 >/dev/null | cat >" +
                                    errPath.string() + "\nexit \"${PIPESTATUS[0]}\"\n");
    const int rc = std::system(("bash " + (f.work / "run.sh").string()).c_str());
    Outcome o;
    o.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    o.trace = ReadFile(tracePath);
    o.err = ReadFile(errPath);
    o.userdat = ReadFile(f.dir / "user.dat");
    std::error_code ec;
    fs::remove(tracePath, ec);
    return o;
}

// The state of every line of a trace (what follows "scene"), without the
// two handles: a failed load gives -1 where a clean run has a slot.
std::vector<std::string> States(const std::string &trace) {
    std::vector<std::string> v;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) {
        const size_t at = line.find("\"scene\":");
        std::string s = at == std::string::npos ? line : line.substr(at);
        const size_t a = s.find(",\"sound\":"), b = s.find(",\"mouse\":");
        if (a != std::string::npos && b != std::string::npos && a < b) s.erase(a, b - a);
        v.push_back(s);
    }
    return v;
}

// Whether each load of the data file (a path under data/, "cgrp/card.png")
// in the trace worked: a texture, or a handle that is not -1.
std::vector<bool> Loads(const std::string &trace, const std::string &file) {
    std::string game = file;
    for (size_t i = game.find('/'); i != std::string::npos; i = game.find('/', i + 2)) game.replace(i, 1, "\\\\");
    std::vector<bool> v;
    for (const char *call : {"tex_load", "se_load", "bgm_load"}) {
        const std::string key = std::string("[\"") + call + "\",\"" + game + "\",";
        for (size_t at = trace.find(key); at != std::string::npos; at = trace.find(key, at + 1)) {
            const size_t end = trace.find(']', at);
            const std::string rest = trace.substr(at + key.size(), end - at - key.size());
            v.push_back(call[0] == 't' ? rest.find("true") != std::string::npos : rest != "-1");
        }
    }
    return v;
}

// Every load of any picture, sound or music in the trace.
std::vector<bool> AllLoads(const std::string &trace) {
    std::vector<bool> v;
    for (const char *call : {"tex_load", "se_load", "bgm_load"}) {
        const std::string key = std::string("[\"") + call + "\",";
        for (size_t at = trace.find(key); at != std::string::npos; at = trace.find(key, at + 1)) {
            const size_t end = trace.find(']', at), comma = trace.rfind(',', end);
            const std::string last = trace.substr(comma + 1, end - comma - 1);
            v.push_back(call[0] == 't' ? last == "true" : last != "-1");
        }
    }
    return v;
}

// The data files, relative to data/, in name order.
std::vector<std::string> DataFiles() {
    std::vector<std::string> v;
    const fs::path data = std::string(VELMORA_SOURCE_DIR) + "/data";
    for (const auto &e : fs::recursive_directory_iterator(data))
        if (e.is_regular_file()) v.push_back(fs::relative(e.path(), data).generic_string());
    std::sort(v.begin(), v.end());
    return v;
}

// The run everything is measured against: the data folder whole.
const Outcome &Clean() {
    static const Outcome clean = [] {
        Folder f("clean", true, false);
        return Play(f);
    }();
    return clean;
}

// A run that must have gone exactly as the clean one did.
void ExpectLikeClean(const Outcome &o, const std::string &what) {
    const Outcome &clean = Clean();
    EXPECT_EQ(o.status, 0) << what << ": " << o.err;
    const auto got = States(o.trace), want = States(clean.trace);
    EXPECT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < std::min(got.size(), want.size()); ++i)
        if (got[i] != want[i]) {
            ADD_FAILURE() << what << ": trace line " << i << " differs";
            break;
        }
    EXPECT_EQ(o.userdat, clean.userdat) << what;
}

}  // namespace

// ---------------------------------------------------------------------------
// Data files
// ---------------------------------------------------------------------------

namespace {

// A small BMP picture: a file of another kind under a picture's name.
std::string Bmp() {
    std::string b = "BM";
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b += static_cast<char>(v >> (8 * i)); };
    auto u16 = [&](uint16_t v) { b += static_cast<char>(v), b += static_cast<char>(v >> 8); };
    u32(14 + 40 + 16), u32(0), u32(54);
    u32(40), u32(2), u32(2), u16(1), u16(24), u32(0), u32(16), u32(2835), u32(2835), u32(0), u32(0);
    b += std::string(16, '\x7f');
    return b;
}

struct Damage {
    const char *name;
    std::string (*make)(const std::string &file, const std::string &bytes);
};

const Damage Damages[] = {
    {"missing", nullptr},
    {"cut to half its length", [](const std::string &, const std::string &b) { return b.substr(0, b.size() / 2); }},
    {"noise of the same length",
     [](const std::string &, const std::string &b) {
         std::mt19937 rng(static_cast<unsigned>(b.size()));
         std::string s(b.size(), '\0');
         for (char &c : s) c = static_cast<char>(rng());
         return s;
     }},
    {"a file of another kind",
     [](const std::string &file, const std::string &) {
         const std::string csnd = std::string(VELMORA_SOURCE_DIR) + "/data/csnd/";
         if (file.ends_with(".png")) return Bmp();
         return ReadFile(csnd + (file.ends_with(".wav") ? "title.mid" : "cursor.wav"));
     }},
};

}  // namespace

// Each data file in turn, each way of damaging it: the load fails (the
// texture null, the handle -1), and the game goes on exactly as with the
// file whole: the picture is not drawn, the sound or music not heard.
TEST(DataFaults, EachFileMissingCutShortNoiseOrOfAnotherKind) {
    const std::vector<std::string> files = DataFiles();
    ASSERT_GE(files.size(), 28u);
    ASSERT_EQ(Clean().status, 0) << Clean().err;
    size_t reached = 0;
    for (const std::string &file : files) {
        const std::vector<bool> cleanLoads = Loads(Clean().trace, file);
        for (bool ok : cleanLoads) ASSERT_TRUE(ok) << file << " fails to load in the clean run";
        if (!cleanLoads.empty()) ++reached;
        Folder f("data", true, false);
        const fs::path path = f.dir / "data" / file;
        const std::string whole = ReadFile(path);
        for (const Damage &d : Damages) {
            const std::string what = file + " " + d.name;
            if (d.make) WriteFile(path, d.make(file, whole));
            else fs::remove(path);
            WriteFile(f.dir / "user.dat", OldUserDat);
            const Outcome o = Play(f);
            ExpectLikeClean(o, what);
            const std::vector<bool> loads = Loads(o.trace, file);
            EXPECT_EQ(loads.size(), cleanLoads.size()) << what;
            for (bool ok : loads) EXPECT_FALSE(ok) << what << " still loads";
        }
    }
    // The demo reaches most of the files (those of combos, wins and draws
    // only come with other cards); the others are checked for a clean run.
    EXPECT_GE(reached, 18u);
}

// ---------------------------------------------------------------------------
// The pack
// ---------------------------------------------------------------------------

TEST(PackFaults, ADamagedPackBesideTheFolderOrAlone) {
    enum Expect { ALL_LOAD, NONE_LOAD, EITHER };
    struct Case {
        const char *name;
        bool folder;
        std::string (*pack)(const std::string &good);   // null: no pack
        Expect loads;
    };
    auto noise = [](const std::string &good) {
        std::mt19937 rng(7);
        std::string s(good.size(), '\0');
        for (char &c : s) c = static_cast<char>(rng());
        return s;
    };
    auto half = [](const std::string &good) { return good.substr(0, good.size() / 2); };
    auto empty = [](const std::string &) { return std::string(); };
    // Every 101st byte of the middle third changed: the directory at the
    // end still reads, the files in it do not all come out right.
    auto damaged = [](const std::string &good) {
        std::string s = good;
        for (size_t i = s.size() / 3; i < 2 * s.size() / 3; i += 101) s[i] = static_cast<char>(s[i] ^ 0x5a);
        return s;
    };
    const Case cases[] = {
        {"a pack of noise beside the folder", true, noise, ALL_LOAD},
        {"a pack cut short beside the folder", true, half, ALL_LOAD},
        {"a pack of noise alone", false, noise, NONE_LOAD},
        {"a pack cut short alone", false, half, NONE_LOAD},
        {"an empty pack alone", false, empty, NONE_LOAD},
        {"a pack with damaged contents alone", false, damaged, EITHER},
        {"neither folder nor pack", false, nullptr, NONE_LOAD},
    };
    const std::string good = ReadFile(std::string(VELMORA_BUILD_DIR) + "/data.bin");
    ASSERT_FALSE(good.empty());
    const size_t cleanCount = AllLoads(Clean().trace).size();
    for (const Case &c : cases) {
        Folder f("pack", c.folder, false);
        if (c.pack) WriteFile(f.dir / "data.bin", c.pack(good));
        const Outcome o = Play(f);
        ExpectLikeClean(o, c.name);
        const std::vector<bool> loads = AllLoads(o.trace);
        EXPECT_EQ(loads.size(), cleanCount) << c.name;
        const size_t ok = static_cast<size_t>(std::count(loads.begin(), loads.end(), true));
        if (c.loads == ALL_LOAD) {
            EXPECT_EQ(ok, loads.size()) << c.name;
        } else if (c.loads == NONE_LOAD) {
            EXPECT_EQ(ok, 0u) << c.name;
        }
    }
}

// ---------------------------------------------------------------------------
// The soundfont (runs that write their sound, so synths are made)
// ---------------------------------------------------------------------------

namespace {

// A command that hides the default soundfont folder from the program it
// starts (a mount namespace of its own), or "" when this system cannot.
std::string HideDefaultFonts(const Folder &f) {
    const std::string fonts = "/usr/share/sounds/sf2";
    fs::create_directories(f.dir / "no-fonts");
    WriteFile(f.dir / "hide-fonts.sh", "[ -d " + fonts + " ] && { mount --bind " + (f.dir / "no-fonts").string() +
                                           " " + fonts + " || exit 97; }\nexec \"$@\"\n");
    for (const char *unshare : {"unshare -m", "unshare -rm"}) {
        const std::string wrap = std::string(unshare) + " sh " + (f.dir / "hide-fonts.sh").string();
        const std::string probe = wrap + " sh -c '! ls " + fonts + "/*.sf2' >/dev/null 2>&1";
        if (std::system(probe.c_str()) == 0) return wrap;
    }
    return "";
}

}  // namespace

TEST(SoundfontFaults, NoneAnywhereOrOneThatDoesNotLoad) {
    std::string real;
    std::error_code ec;
    for (const auto &e : fs::directory_iterator("/usr/share/sounds/sf2", ec))
        if (e.path().extension() == ".sf2" && e.is_regular_file()) real = e.path().string();
    struct Case {
        const char *name;
        std::string font;       // VELMORA_SOUNDFONT
        bool hide;              // the default folder hidden
        const char *says;
        bool musicLoads;        // the pieces still parse (and play silent)
    };
    Folder f("font", true, false);
    const std::string cut = (f.dir / "cut.sf2").string(), noise = (f.dir / "noise.sf2").string();
    if (!real.empty()) WriteFile(cut, ReadFile(real).substr(0, fs::file_size(real) / 3));
    WriteFile(noise, std::string(4096, '\x5a'));
    const std::vector<Case> cases = {
        {"the variable pointing nowhere, none in the default folder", (f.dir / "nowhere.sf2").string(), true,
         "no soundfont", false},
        {"a file of noise as the font, none in the default folder", noise, true, "no soundfont", false},
        {"a font cut short", cut, true, "does not load", true},
        {"the variable pointing nowhere: the default folder serves", (f.dir / "nowhere.sf2").string(), false,
         "VELMORA_SOUNDFONT", true},
    };
    const std::string hide = HideDefaultFonts(f);
    for (const Case &c : cases) {
        if ((c.hide && hide.empty()) || (c.font == cut && real.empty()) || (!c.hide && real.empty())) {
            std::printf("skipped: %s (no soundfont here, or the default folder cannot be hidden)\n", c.name);
            continue;
        }
        const fs::path wav = f.dir / "out.wav";
        WriteFile(f.dir / "user.dat", OldUserDat);
        const Outcome o = Play(f, "export VELMORA_SOUNDFONT=" + c.font + ";", c.hide ? hide : "",
                               "--headless --audio-out " + wav.string());
        ExpectLikeClean(o, c.name);
        EXPECT_NE(o.err.find(c.says), std::string::npos) << c.name << ": " << o.err;
        const std::vector<bool> music = Loads(o.trace, "csnd/title.mid");
        ASSERT_FALSE(music.empty()) << c.name;
        for (bool ok : music) EXPECT_EQ(ok, c.musicLoads) << c.name;
        // The sound of the whole run is written all the same.
        const size_t frames = States(o.trace).size() - 2;   // without set-up and shutdown
        EXPECT_EQ(fs::file_size(wav), 44u + frames * 735u * 4u) << c.name;
    }
}

// ---------------------------------------------------------------------------
// The settings file
// ---------------------------------------------------------------------------

namespace {

// Runs as nobody when we are root (root may read and write anything).
std::string AsNobody(const Folder &f) {
    if (geteuid() != 0) return "";
    if (std::system("command -v setpriv >/dev/null") != 0) return "!";
    f.OpenToAll();
    return "setpriv --reuid=65534 --regid=65534 --clear-groups";
}

}  // namespace

// A user.dat the game may not read or write, or a disk with no room: the
// game runs as usual, the file keeps what it held, and the run ends with
// status 1 unless the save found another place (a read-only folder).
TEST(SettingsFaults, AFileThatCannotBeReadOrWrittenStaysAsItWas) {
    struct Case {
        const char *name;
        fs::perms file, folder;
        const char *before;   // shell statements before the game
        int read;             // bytes read, as the trace shows (-2: no trace; -3: not checked)
    };
    const fs::perms rw = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
    const fs::perms rx = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                         fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    const Case cases[] = {
        {"unreadable (mode 000)", fs::perms::none, fs::perms::all, "", -1},
        {"read-only (mode 444)", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
         fs::perms::all, "", 18},
        // The save goes to the preference folder instead (HOME below).
        {"in a read-only folder", rw, rx, "", -3},
        // No trace: it could not be written either.
        {"on a full disk (a file-size limit of 0)", rw, fs::perms::all, "ulimit -f 0; trap '' XFSZ;", -2},
    };
    for (const Case &c : cases) {
        Folder f("settings", false, true);
        const std::string nobody = AsNobody(f);
        if (nobody == "!") GTEST_SKIP() << "running as root without setpriv";
        const fs::path home = f.dir.string() + "-home";
        fs::create_directories(home);
        fs::permissions(home, fs::perms::all);
        fs::permissions(f.dir / "user.dat", c.file);
        const bool trace = c.read != -2;
        fs::permissions(f.dir, c.folder);
        const Outcome o = Play(f, c.before, nobody + " env HOME=" + home.string() + " XDG_DATA_HOME=" +
                                                home.string() + "/share", "--headless", trace);
        fs::permissions(f.dir, fs::perms::all);
        fs::permissions(f.dir / "user.dat", rw);
        EXPECT_EQ(o.status, c.folder == rx ? 0 : 1) << c.name << ": " << o.err;
        EXPECT_EQ(ReadFile(f.dir / "user.dat"), OldUserDat) << c.name;
        if (trace) {
            ASSERT_NE(o.trace.find("\"k\":\"shutdown\""), std::string::npos) << c.name;
            const json::Value setup = json::Parse(o.trace.substr(0, o.trace.find('\n')));
            if (c.read != -3) {
                EXPECT_EQ(CallsNamed(setup, "file_read").at(0)[2].i(), c.read) << c.name;
            }
        }
        if (c.folder == rx) {
            EXPECT_EQ(fs::file_size(home / "share/velmora/user.dat"), 18u) << c.name;
        } else {
            EXPECT_NE(o.err.find("could not save"), std::string::npos) << c.name << ": " << o.err;
            if (trace) {
                EXPECT_NE(o.trace.find("[\"file_write\",\"user.dat\",-1]"), std::string::npos) << c.name;
            }
        }
        std::error_code ec;
        fs::remove_all(home, ec);
    }
}

// ---------------------------------------------------------------------------
// No display
// ---------------------------------------------------------------------------

// A window run where no window can open: one line saying so, a non-zero
// status, and user.dat neither read nor written.
TEST(DisplayFaults, NoDisplayEndsWithAMessageAndLeavesUserDatAlone) {
    struct Case {
        const char *name, *env;
    };
    const Case cases[] = {
        {"DISPLAY unset", "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER"},
        {"DISPLAY empty", "env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY="},
        {"DISPLAY naming no server", "env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:9987"},
    };
    for (const Case &c : cases) {
        Folder f("display", false, true);
        fs::create_directories(f.dir / "run");
        fs::permissions(f.dir / "run", fs::perms::owner_all);
        // A lock folder of its own: another copy running elsewhere must not
        // turn this into a refusal.
        const Outcome o = Play(f, "", std::string(c.env) + " XDG_RUNTIME_DIR=" + (f.dir / "run").string(), "");
        EXPECT_NE(o.status, 0) << c.name;
        EXPECT_NE(o.err.find("display"), std::string::npos) << c.name << ": " << o.err;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << c.name << ": " << o.err;
        EXPECT_EQ(o.userdat, OldUserDat) << c.name;
        EXPECT_EQ(o.trace.find("file_"), std::string::npos) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Hostile files: small files that claim to be huge, and inputs that never end
// ---------------------------------------------------------------------------

namespace {

// How a watched run went: its status (-1 when it was killed), the most
// memory it held and whether the watch had to stop it.
struct Watched {
    int status = -1;
    long peakMb = 0;
    std::string stopped;   // "", "memory" or "time"
    std::string err;
};

long PeakMb(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(f, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6) / 1024;
    return 0;
}

// Runs a bash script whose last statement execs the game, and stops it (and
// anything it started) once it holds more than limitMb or runs past 60 s: a
// fault of this kind must not be allowed to take the machine with it.
Watched RunWatched(const std::string &script, const fs::path &errFile, long limitMb) {
    Watched w;
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        execl("/bin/bash", "bash", "-c", script.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    setpgid(pid, pid);
    for (int tick = 0;; ++tick) {
        int rc = 0;
        const pid_t done = waitpid(pid, &rc, WNOHANG);
        if (done == pid) {
            if (WIFEXITED(rc)) w.status = WEXITSTATUS(rc);
            break;
        }
        w.peakMb = std::max(w.peakMb, PeakMb(pid));
        if (w.stopped.empty() && (w.peakMb > limitMb || tick > 6000)) {
            w.stopped = w.peakMb > limitMb ? "memory" : "time";
            kill(-pid, SIGKILL);
        }
        usleep(10000);
    }
    kill(-pid, SIGKILL);   // what it started, should any of it be left
    w.err = ReadFile(errFile);
    return w;
}

// The memory a run may hold: a clean run holds 20 MB, 150 or so under the
// sanitizers.
#if defined(__SANITIZE_ADDRESS__)
constexpr long RunLimitMb = 600;
#else
constexpr long RunLimitMb = 150;
#endif

}  // namespace

// Each file is tiny, or a device or pipe; each once cost gigabytes or never
// ended.  A picture or pack entry of that kind fails to load and the game
// goes on as with the file missing; a demo of that kind is refused at once.
TEST(HostileFiles, SmallClaimsAndEndlessInputsCostLittle) {
    const std::string regressions = std::string(VELMORA_SOURCE_DIR) + "/tests/fuzz/regressions/";
    struct Case {
        const char *name;
        bool folder;                         // the data folder beside the pack
        void (*plant)(const Folder &f, const std::string &regressions);
        std::string replay;                  // "": the usual demo
        int status;                          // 0: the run goes as a clean one
        const char *says;
    };
    const Case cases[] = {
        {"a 69-byte picture whose header claims 60000 x 60000", true,
         [](const Folder &f, const std::string &r) {
             fs::copy_file(r + "picture/header-claims-60000-square.png", f.dir / "data/cgrp/card.png",
                           fs::copy_options::overwrite_existing);
         },
         "", 0, ""},
        {"a pack whose entries claim 200 MB over 1 KB streams", false,
         [](const Folder &f, const std::string &r) {
             fs::copy_file(r + "pack/entries-claim-200mb.zip", f.dir / "data.bin");
         },
         "", 0, ""},
        {"the demo /dev/zero", false, nullptr, "/dev/zero", 2, "/dev/zero: not a demo file"},
        {"a demo of 1 GB", false,
         [](const Folder &f, const std::string &) {
             WriteFile(f.work / "huge.dem", "velmora-demo 1\n");
             fs::resize_file(f.work / "huge.dem", 1u << 30);   // sparse: costs no disk
         },
         "huge.dem", 2, "larger than 16 MB"},
        {"a demo through a pipe with a comment line that never ends", false, nullptr,
         "<(printf 'velmora-demo 1\\n#'; tr '\\0' x </dev/zero)", 2, "larger than 16 MB"},
    };
    for (const Case &c : cases) {
        Folder f("hostile", c.folder, false);
        if (c.plant) c.plant(f, regressions);
        std::string replay = c.replay.empty() ? DemoFile : c.replay;
        if (replay == "huge.dem") replay = (f.work / replay).string();
        const fs::path errPath = f.work / "err.txt", tracePath = f.work / "t.jsonl";
        const Watched w = RunWatched("exec " + std::string(VELMORA_EXE) + " --headless --root " + f.dir.string() +
                                         " --trace " + tracePath.string() + " --replay " + replay + " 2>" +
                                         errPath.string(),
                                     errPath, RunLimitMb);
        EXPECT_EQ(w.stopped, "") << c.name << ": stopped after holding " << w.peakMb << " MB";
        EXPECT_LE(w.peakMb, RunLimitMb) << c.name;
        EXPECT_EQ(w.status, c.status) << c.name << ": " << w.err;
        if (c.status == 0) {
            Outcome o;
            o.status = w.status;
            o.trace = ReadFile(tracePath);
            o.userdat = ReadFile(f.dir / "user.dat");
            ExpectLikeClean(o, c.name);
            const std::vector<bool> card = Loads(o.trace, "cgrp/card.png");
            ASSERT_FALSE(card.empty()) << c.name;
            for (bool ok : card) EXPECT_FALSE(ok) << c.name;
        } else {
            EXPECT_NE(w.err.find(c.says), std::string::npos) << c.name << ": " << w.err;
            EXPECT_EQ(std::count(w.err.begin(), w.err.end(), '\n'), 1) << c.name << ": " << w.err;
            EXPECT_EQ(ReadFile(f.dir / "user.dat"), OldUserDat) << c.name;
        }
    }
}

// ---------------------------------------------------------------------------
// The save's temporary file
// ---------------------------------------------------------------------------

// Something already at the temporary name the save will use (user.dat.tmp
// and the process number): planted before the game starts, in the game's
// own process (a script that plants it, then becomes the game).  The save
// must neither write through it nor wait on it, and must still replace
// user.dat with a whole file.
TEST(SaveFaults, SomethingPlantedAtTheTemporaryName) {
    struct Case {
        const char *name;
        const char *plant;   // shell statements; $T is the temporary name, $V a victim file
    };
    const Case cases[] = {
        {"a link to another file", "ln -s \"$V\" \"$T\";"},
        {"a link to nowhere", "ln -s \"$V.none\" \"$T\";"},
        {"a pipe", "mkfifo \"$T\";"},
        {"a file left by a process that had this number", "printf 'half' >\"$T\";"},
    };
    for (const Case &c : cases) {
        Folder f("save", false, true);
        const fs::path victim = f.work / "victim";
        WriteFile(victim, "precious");
        // The group runs in a subshell of its own: its number is $BASHPID.
        // A pipe would hold the save for good, so the run is killed after 30 s.
        const std::string before = "P=$BASHPID; V=" + victim.string() + "; T=" + (f.dir / "user.dat").string() +
                                   ".tmp$P; " + c.plant +
                                   " (sleep 30; kill -KILL $P) </dev/null >/dev/null 2>&1 & ";
        const Outcome o = Play(f, before, "");
        EXPECT_EQ(o.status, 0) << c.name << ": " << o.err;
        EXPECT_EQ(ReadFile(victim), "precious") << c.name;
        EXPECT_FALSE(fs::exists(f.work / "victim.none")) << c.name;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(f.dir / "user.dat"))) << c.name;
        EXPECT_EQ(o.userdat, Clean().userdat) << c.name;
        for (const auto &e : fs::directory_iterator(f.dir))
            EXPECT_EQ(e.path().filename().string().find("user.dat.tmp"), std::string::npos)
                << c.name << ": " << e.path() << " left behind";
    }
}

// Saves cut off by a kill leave their temporary files behind; the next
// start removes those of processes that are gone, and leaves the one of a
// copy still running (this test stands for it) alone.
TEST(SaveFaults, TemporariesOfDeadProcessesAreRemovedAtStart) {
    Folder f("stale", false, true);
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    waitpid(gone, nullptr, 0);
    const std::string deadName = "user.dat.tmp" + std::to_string(gone);
    const std::string liveName = "user.dat.tmp" + std::to_string(getpid());
    WriteFile(f.dir / deadName, "cut");
    WriteFile(f.dir / liveName, "mine");
    WriteFile(f.dir / "user.dat.tmpnotanumber", "other");
    const Outcome o = Play(f);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_FALSE(fs::exists(f.dir / deadName));
    EXPECT_EQ(ReadFile(f.dir / liveName), "mine");
    EXPECT_TRUE(fs::exists(f.dir / "user.dat.tmpnotanumber"));
    EXPECT_EQ(o.userdat, Clean().userdat);
}

// ---------------------------------------------------------------------------
// Output files
// ---------------------------------------------------------------------------

// Every output of a run (the trace, the recording, the sound, a
// screenshot) on a full disk, under a file-size limit, in a folder that
// does not exist, or naming a file the run reads or writes otherwise.  A
// failed write is one line naming the file and status 1, with user.dat
// saved all the same and a regular file left only as FILE.partial; a name
// that cannot be opened or clashes is refused before the run (status 2,
// nothing written, user.dat as it was).
TEST(OutputFaults, EachOutputFullMissingOrClashing) {
    struct Output {
        const char *option;
        const char *prefix;   // before the file name ("100:" for a screenshot)
        bool large;           // over 64 KB: a file-size limit of 64 KB cuts it
    };
    const Output outputs[] = {
        {"--trace", "", true}, {"--record", "", false}, {"--audio-out", "", true}, {"--screenshot", "100:", true}};
    enum Fault { FULL_DEVICE, SIZE_LIMIT, MISSING_FOLDER, RECORDS, REPLAYED_DEMO };
    struct Case {
        const char *name;
        Fault fault;
    };
    const Case faults[] = {
        {"/dev/full", FULL_DEVICE},
        {"a file-size limit of 64 KB", SIZE_LIMIT},
        {"a folder that does not exist", MISSING_FOLDER},
        {"the records file", RECORDS},
        {"the demo being replayed", REPLAYED_DEMO},
    };
    for (const Output &out : outputs) {
        for (const Case &c : faults) {
            if (c.fault == SIZE_LIMIT && !out.large) continue;
            const std::string what = std::string(out.option) + " to " + c.name;
            Folder f("outputs", false, true);
            const fs::path demo = f.work / "run.dem";
            fs::copy_file(DemoFile, demo);
            std::string file, before;
            switch (c.fault) {
            case FULL_DEVICE: file = "/dev/full"; break;
            case SIZE_LIMIT:
                file = (f.work / "out").string();
                before = "ulimit -f 64; trap '' XFSZ;";
                break;
            case MISSING_FOLDER: file = (f.work / "nowhere" / "out").string(); break;
            case RECORDS: file = (f.dir / "user.dat").string(); break;
            case REPLAYED_DEMO: file = demo.string(); break;
            }
            const std::string args = std::string("--headless ") + out.option + " " + out.prefix + file;
            const Outcome o = Play(f, before, "", args, false, demo.string());
            const bool failedWrite = c.fault == FULL_DEVICE || c.fault == SIZE_LIMIT;
            EXPECT_EQ(o.status, failedWrite ? 1 : 2) << what << ": " << o.err;
            EXPECT_NE(o.err.find(c.fault == RECORDS || c.fault == REPLAYED_DEMO ? "same file" : file), std::string::npos)
                << what << ": " << o.err;
            EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << what << ": " << o.err;
            EXPECT_EQ(ReadFile(demo), ReadFile(DemoFile)) << what;
            if (failedWrite) {
                EXPECT_EQ(o.userdat, Clean().userdat) << what;
            } else {
                EXPECT_EQ(o.userdat, OldUserDat) << what;
            }
            if (c.fault == SIZE_LIMIT) {
                EXPECT_FALSE(fs::exists(file)) << what << ": a cut file under the name of a whole one";
                EXPECT_TRUE(fs::exists(file + ".partial")) << what;
            }
            if (c.fault != SIZE_LIMIT) {
                std::error_code ec;
                for (const auto &e : fs::directory_iterator(f.work, ec))
                    EXPECT_NE(e.path().extension(), ".partial") << what << ": " << e.path() << " left behind";
            }
        }
    }
}

// Outputs that work: regular files are complete under their own names
// with nothing left beside them, a pipe is written in place as the run
// goes, and /dev/null may take any number of outputs.  Two outputs naming
// one file are refused.
TEST(OutputFaults, FilesPipesAndDevices) {
    Folder f("outputs-ok", false, true);
    const std::string w = f.work.string();
    const Outcome files = Play(f, "", "",
                               "--headless --trace " + w + "/trace.jsonl --record " + w + "/r.dem --audio-out " + w +
                                   "/a.wav --screenshot 100:" + w + "/s.png",
                               false);
    ASSERT_EQ(files.status, 0) << files.err;
    for (const char *name : {"trace.jsonl", "r.dem", "a.wav", "s.png"}) {
        EXPECT_GT(fs::file_size(f.work / name), 0u) << name;
        EXPECT_FALSE(fs::exists(f.work / (std::string(name) + ".partial"))) << name;
    }
    EXPECT_EQ(ReadFile(f.work / "s.png").substr(ReadFile(f.work / "s.png").size() - 8, 4), "IEND");
    EXPECT_EQ(ReadFile(f.work / "trace.jsonl").find("{\"k\":\"shutdown\""), ReadFile(f.work / "trace.jsonl").rfind("{\"k\":"));

    // A pipe: the trace goes through it as the run goes, and is whole.
    ASSERT_EQ(mkfifo((f.work / "pipe").c_str(), 0600), 0);
    WriteFile(f.dir / "user.dat", OldUserDat);
    const Outcome piped = Play(f, "cat " + w + "/pipe >" + w + "/through.jsonl & ", "",
                               "--headless --trace " + w + "/pipe --record /dev/null --audio-out /dev/null", false);
    EXPECT_EQ(piped.status, 0) << piped.err;
    for (int i = 0; i < 150 && ReadFile(f.work / "through.jsonl").find("\"k\":\"shutdown\"") == std::string::npos; ++i)
        usleep(100000);
    EXPECT_TRUE(States(ReadFile(f.work / "through.jsonl")) == States(Clean().trace));
    EXPECT_FALSE(fs::exists(f.work / "pipe.partial"));

    const Outcome twice = Play(f, "", "", "--headless --trace " + w + "/same --audio-out " + w + "/./same", false);
    EXPECT_EQ(twice.status, 2) << twice.err;
    EXPECT_NE(twice.err.find("same file"), std::string::npos) << twice.err;
    EXPECT_FALSE(fs::exists(f.work / "same"));
    EXPECT_FALSE(fs::exists(f.work / "same.partial"));
}
