// main.cpp -- the process entry: options, the three callbacks, the end.
#include "demo.h"
#include "sys.h"
#include "internal.h"
#include "outfile.h"
#include "trace.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#ifndef VELMORA_VERSION
// A build may define its own version text; this one stands in when it does not, so --version has
// something to print.
#define VELMORA_VERSION "0"
#endif

// Declared ahead because OpenOutputs calls it before its definition below.
void DiscardOutputs();

static const char USAGE[] =
    "usage: velmora [options]\n"
    "  --headless           no window, no audio device; frames run back to back\n"
    "  --root DIR           folder that stands for the executable's folder\n"
    "  --seed N             seed the random generator with N\n"
    "  --frames N           end after frame N\n"
    "  --replay FILE        take the mouse and keys from a demo file\n"
    "  --record FILE        write the live input of this run as a demo file\n"
    "  --trace FILE         write a JSON Lines trace of every frame\n"
    "  --screenshot N:FILE  after frame N is drawn, write the screen as a PNG\n"
    "  --audio-out FILE     headless only: write the mixed sound to a WAV file\n"
    "  --timedemo           headless, replay as fast as possible, print the speed\n"
    "  --scale N            window of N x 640 by N x 480 (1 to 4)\n"
    "  --renderer R         auto (GL with a GPU, else software), gl or software\n"
    "  --verbose            say which renderer draws and why, when the sound rests\n"
    "  --draw-all           headless: draw every frame in full, as a screenshot would\n"
    "  --help, --version\n";

[[noreturn]] static void Bad(const std::string &what) {
    std::fprintf(stderr, "velmora: %s (try --help)\n", what.c_str());
    HostShowStopLine("velmora: " + what + " (try --help)");
    std::exit(2);
}

// The text must be one whole number in lo..hi. "12x" fails because strtoll stops at the x and *end
// is not zero; "" needs its own test, since strtoll gives 0 for it without an error.
static long long Number(const char *opt, const char *text, long long lo, long long hi) {
    char *end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so a value left by an
    // earlier call would refuse a good number.
    errno = 0;
    const long long v = std::strtoll(text, &end, 10);
    if (!*text || *end || errno || v < lo || v > hi)
        Bad(std::string(opt) + " needs a whole number from " + std::to_string(lo) + " to " +
            std::to_string(hi) + ", not \"" + text + "\"");
    return v;
}

static void ParseOptions(int argc, char **argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument and moves i past it, so the loop does not read it as an option.
        // Call it once per option. A value that starts with dashes is taken as it stands: "--trace
        // --verbose" names a trace file "--verbose".
        auto value = [&]() -> const char * {
            if (i + 1 >= argc) Bad(a + " needs a value");
            // An empty name would quietly mean no file at all.
            if (!*argv[i + 1]) Bad(a + " needs a value, not an empty one");
            return argv[++i];
        };
        if (a == "--help") {
            std::fputs(USAGE, stdout);
            std::exit(0);
        } else if (a == "--version") {
            std::printf("velmora %s\n", VELMORA_VERSION);
            std::exit(0);
        } else if (a == "--headless") {
            g_opt.headless = true;
        } else if (a == "--root") {
            g_opt.root = value();
            struct stat st;
            if (stat(g_opt.root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
                Bad("--root: " + g_opt.root + " is not a folder");
        } else if (a == "--seed") {
            const char *v = value();
            // The upper limit is 2^32 - 1, so the cast to uint32_t loses nothing.
            g_opt.seed = static_cast<uint32_t>(Number("--seed", v, 0, 4294967295LL));
            // Seed 0 is a valid choice, so a flag of its own tells it from no seed given.
            g_opt.hasSeed = true;
        } else if (a == "--frames") {
            const char *v = value();
            // The limit fits a long of 32 bits too. A negative frames stands for "not given" in
            // the --timedemo checks, which is why the option itself starts at 0.
            g_opt.frames = static_cast<long>(Number("--frames", v, 0, 2000000000LL));
        } else if (a == "--replay") {
            g_opt.replay = value();
        } else if (a == "--record") {
            g_opt.record = value();
        } else if (a == "--trace") {
            g_opt.trace = value();
        } else if (a == "--audio-out") {
            g_opt.audioOut = value();
        } else if (a == "--screenshot") {
            const std::string v = value();
            // The first colon splits the value, so a file name may hold more of them:
            // "120:a:b.png" is frame 120 and file "a:b.png". ":b.png" and "120:" are refused. The
            // option may be repeated; each use adds a shot.
            const size_t colon = v.find(':');
            if (colon == std::string::npos || colon == 0 || colon + 1 == v.size())
                Bad("--screenshot needs N:FILE, not \"" + v + "\"");
            const long n = static_cast<long>(
                Number("--screenshot", v.substr(0, colon).c_str(), 1, 2000000000LL));
            g_opt.shots.push_back({n, v.substr(colon + 1)});
        } else if (a == "--timedemo") {
            g_opt.timedemo = true;
            // Set here so that --timedemo also meets the --audio-out check after the loop.
            g_opt.headless = true;
        } else if (a == "--scale") {
            const char *v = value();
            g_opt.scale = static_cast<int>(Number("--scale", v, 1, 4));
        } else if (a == "--renderer") {
            g_opt.renderer = value();
            if (g_opt.renderer != "auto" && g_opt.renderer != "gl" && g_opt.renderer != "software")
                Bad("--renderer needs auto, gl or software, not \"" + g_opt.renderer + "\"");
        } else if (a == "--verbose") {
            g_opt.verbose = true;
        } else if (a == "--draw-all") {
            g_opt.drawAll = true;
        } else {
            Bad("unknown option \"" + a + "\"");
        }
    }
    // Checks between options wait until all are read, so their order on the command line does not
    // matter.
    if (!g_opt.audioOut.empty() && !g_opt.headless) Bad("--audio-out works only with --headless");
    if (g_opt.timedemo && g_opt.replay.empty() && g_opt.frames < 0)
        Bad("--timedemo needs --replay FILE or --frames N");
}

// No output may name a file the game reads or writes -- the records and
// their lock, the settings, the pack, the data folder's files, the
// soundfonts, the demo being replayed -- or another output, nor the
// FILE.partial name an output is written through: a trace named user.dat
// would replace the records, one named data.bin the game's pack.  Checked
// once the game has named its pack, before any output is made.
static void RefuseClashingOutputs() {
    if (g_opt.trace.empty() && g_opt.record.empty() && g_opt.audioOut.empty() && g_opt.shots.empty()) return;
    const std::string records = UserFilePath("user.dat");
    std::vector<RunFile> files = {
        {"the records file", records, false},
        {"the records lock", records.empty() ? "" : records + ".lock", false},
        {"the settings file", UserFilePath("velmora.cfg"), false},
        {"the pack", PackFileName().empty() ? "" : DataDir() + PackFileName(), false},
        {"the data folder", DataFolderName().empty() ? "" : DataDir() + DataFolderName(), false, true},
        {"--replay", g_opt.replay, false},
    };
    if (const char *sf = std::getenv("VELMORA_SOUNDFONT"); sf && *sf) files.push_back({"the soundfont", sf, false});
    if (std::string sf2 = HostSoundfontDir(); !sf2.empty()) {
        sf2.pop_back();   // its trailing slash
        files.push_back({"the soundfont folder", sf2, false, true, ".sf2"});
    }
    std::vector<RunFile> outputs = {
        {"--trace", g_opt.trace, true},
        {"--record", g_opt.record, true},
        {"--audio-out", g_opt.audioOut, true},
    };
    for (const Screenshot &s : g_opt.shots) outputs.push_back({"--screenshot", s.file, true});
    for (const RunFile &o : outputs) {
        files.push_back(o);
        // A pipe or a device is written in place, a file through FILE.partial.
        struct stat st;
        const bool direct = stat(o.path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
        if (!o.path.empty() && !direct) files.push_back({o.role + "'s partial file", o.path + ".partial", true});
    }
    const std::string clash = OutputClash(files);
    if (!clash.empty()) Bad(clash);
}

// Every output is opened before the run begins; one that cannot be ends it
// there, with nothing written.
static void OpenOutputs() {
    // The chain stops at the first output that fails to open, and what names its kind. Those
    // opened before it are then removed by DiscardOutputs.
    std::string err;
    std::string what;
    if (!g_opt.trace.empty() && !TraceOpen(g_opt.trace, err)) what = "trace file";
    else if (!g_opt.record.empty() && !OpenRecording(g_opt.record, err)) what = "demo file";
    else if (!g_opt.audioOut.empty() && !OutputOpen(g_audioOutput, g_opt.audioOut, err)) what = "sound file";
    else if (!OpenScreenshots(err)) what = "screenshot";
    if (what.empty()) return;
    DiscardOutputs();
    std::fprintf(stderr, "velmora: cannot write %s %s\n", what.c_str(), err.c_str());
    std::exit(2);
}

// For a run that ends before its main loop. It may be called whichever outputs were opened:
// OutputDiscard, for one, does nothing to a file that is not open.
void DiscardOutputs() {
    TraceDiscard();
    AbandonRecording(true);
    OutputDiscard(g_audioOutput);
    EndScreenshots(false);
}

// The locks, before the records are read: one window per user (a second
// is refused whatever its root), and one run per records file, windowed or
// headless.  A refused run ends with status 1, nothing written.
static bool TakeLocks() {
    std::string why;
    const std::string running = AppName() + " is already running.";
    if (!g_opt.headless) {
        const LockResult r = LockInstance(AppName(), &why);
        if (r == LOCK_BUSY) {
            W_ErrorBox(AppName().c_str(), running.c_str());
            return false;
        }
        if (r == LOCK_UNUSABLE) {
            W_ErrorBox(AppName().c_str(), why.c_str());
            return false;
        }
    }
    const LockResult r = LockUserRecords(&why);
    if (r == LOCK_TAKEN) return true;
    if (g_opt.headless) std::fprintf(stderr, "velmora: %s\n", why.c_str());
    else W_ErrorBox(AppName().c_str(), r == LOCK_BUSY ? running.c_str() : why.c_str());
    return false;
}

int main(int argc, char **argv) {
    InstallEndHandlers();
    ParseOptions(argc, argv);
    if (!g_opt.replay.empty()) {
        std::string err;
        if (!StartReplay(g_opt.replay, err)) {
            std::fprintf(stderr, "velmora: %s\n", err.c_str());
            return 2;
        }
        if (g_opt.timedemo && g_opt.frames < 0) g_opt.frames = ReplayLastFrame();
    }
    // The game's settings are gathered for the trace before its file is
    // open: the pack's name must be known before any output is made.
    if (!g_opt.trace.empty()) TraceGatherAhead();
    InitCallback();
    RefuseClashingOutputs();
    // Locked before any output is made: a refused run touches nothing,
    // not even the FILE.partial of a run that holds the records.
    if (!TakeLocks()) return 1;
    OpenOutputs();
    MainCallback();
    TraceShutdownLine();
    TraceClose();

    const long frames = g_frame;
    const double seconds = RunSeconds();
    if (!g_opt.record.empty()) WriteRecording(g_opt.record, RunSeed());
    if (g_opt.timedemo)
        std::printf("%ld frames in %.3f s: %.0f fps\n", frames, seconds,
                    seconds > 0 ? frames / seconds : 0.0);

    A_Shutdown();
    OutputDiscard(g_audioOutput);   // a run whose mixer never started
    EndScreenshots(GraphicsStarted());
    // Ended by a signal, a window leaves its textures and context to the
    // process's end rather than wait on the display for them.
    if (g_opt.headless || !EndSignalled()) {
        SpriteShutdown();
        R_Shutdown();
    }
    W_Close();
    ResourceShutdown();
    if (!GraphicsStarted()) return 1;
    // A failed save of the records is a failed output.
    if (UserFilesFailed()) return 1;
    // Standard output is an output too (--timedemo, a trace to /dev/stdout).
    if (std::fflush(stdout) != 0) {
        std::fprintf(stderr, "velmora: cannot write to standard output (%s)\n", std::strerror(errno));
        return 1;
    }
    return OutputsFailed() ? 1 : 0;
}
