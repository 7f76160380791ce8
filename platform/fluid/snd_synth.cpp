// snd_synth.cpp -- the soundfont, FluidSynth's synths and the loader thread.
//
// Each piece of music plays on a synth of its own.  Loading the soundfont
// into a synth takes tens of milliseconds, so in the window a loader thread
// builds them and keeps one fresh synth ready for the next piece; a piece's
// synth arrives a moment after its load.  Headless the first load runs on a
// thread started at A_Init and is waited for before the first mix or music
// load, so that two identical runs give identical files.
#include "fluid/snd_fluid.h"
#include "sys.h"
#include "snd_local.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

namespace snd {
namespace {

// The front holds each synth as a Synth; it is FluidSynth's own.
fluid_synth_t *Fluid(Synth *s) { return reinterpret_cast<fluid_synth_t *>(s); }
Synth *Handle(fluid_synth_t *s) { return reinterpret_cast<Synth *>(s); }

// How long A_Shutdown waits for the loader to finish what it is doing (a
// large soundfont can take a second to load) before leaving it behind.
constexpr auto kLoaderGrace = std::chrono::milliseconds(200);

// Work of the loader thread (window only): a synth for the piece in slot
// (if the slot still holds generation gen), or a synth to delete.
struct Job {
    int slot;
    uint32_t gen;
    fluid_synth_t *dispose;
};

// What the synths and their threads share.  Made by SynthInit and deleted by
// SynthShutdown once no thread uses it, never by a static destructor: a
// process that ends without A_Shutdown (exit on a lost display) leaves it
// be, and no destructor waits on a thread that still uses it.
struct Synths {
    std::string soundfont;
    fluid_settings_t *settings = nullptr;
    // A synth with the soundfont loaded that has never played, kept ready
    // for the next piece (and keeping the soundfont's samples cached
    // meanwhile).  A synth that has played is deleted, not reused: a reset
    // leaves its notes fading and its reverb ringing.
    std::mutex mutex;                 // guards everything below
    std::condition_variable wake;     // to the loader: a job, or quit
    std::condition_variable done;     // from the loader: it has returned
    fluid_synth_t *spare = nullptr;
    bool broken = false;              // the soundfont did not load
    std::deque<Job> jobs;
    bool quit = false;
    bool finished = false;
    std::thread thread;               // the loader (window) or the first load (headless)
    bool headless = false;
};

Synths *synths = nullptr;
std::string foundEarly;               // a load made before A_Init: parsed only

bool UsableSoundfont(const std::string &path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec) &&
           fluid_is_soundfont(path.c_str());
}

std::string FindSoundfont() {
    const std::string dir = HostSoundfontDir();
    if (const char *env = std::getenv("VELMORA_SOUNDFONT"); env && *env) {
        if (UsableSoundfont(env)) return env;
        const std::string shown = dir.substr(0, dir.size() - 1);   // without its slash
        std::fprintf(stderr, "velmora: VELMORA_SOUNDFONT=%s is not a readable soundfont; "
                             "looking in %s\n", env, shown.c_str());
    }
    for (const char *name : {"default-GM.sf2", "TimGM6mb.sf2", "FluidR3_GM.sf2"})
        if (UsableSoundfont(dir + name)) return dir + name;
    std::vector<std::string> others;
    std::error_code ec;
    for (const auto &entry : std::filesystem::directory_iterator(dir, ec)) {
        std::string ext = entry.path().extension().string();
        for (char &c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (ext == ".sf2") others.push_back(entry.path().string());
    }
    std::sort(others.begin(), others.end());
    for (const std::string &p : others)
        if (UsableSoundfont(p)) return p;
    return "";
}

// A synth with the soundfont loaded, or null.
fluid_synth_t *MakeSynth(Synths &S) {
    {
        std::lock_guard<std::mutex> g(S.mutex);
        if (S.broken || S.quit) return nullptr;
    }
    fluid_synth_t *s = new_fluid_synth(S.settings);
    if (s && fluid_synth_sfload(s, S.soundfont.c_str(), 1) != FLUID_FAILED) {
        FluidSetUp(s);
        return s;
    }
    if (s) delete_fluid_synth(s);
    std::lock_guard<std::mutex> g(S.mutex);
    if (!S.broken)
        std::fprintf(stderr, "velmora: the soundfont %s does not load; music is silent\n",
                     S.soundfont.c_str());
    S.broken = true;
    return nullptr;
}

// Keeps a synth that has never played as the spare, or deletes it.
void KeepOrDelete(Synths &S, fluid_synth_t *s) {
    if (!s) return;
    {
        std::lock_guard<std::mutex> g(S.mutex);
        if (!S.spare) {
            S.spare = s;
            return;
        }
    }
    delete_fluid_synth(s);
}

fluid_synth_t *TakeSynth(Synths &S) {
    {
        std::lock_guard<std::mutex> g(S.mutex);
        if (fluid_synth_t *s = S.spare) {
            S.spare = nullptr;
            return s;
        }
    }
    return MakeSynth(S);
}

// Hands a synth to the piece in slot, if the slot still holds the piece the
// synth was made for.
void Deliver(Synths &S, int slot, uint32_t gen, fluid_synth_t *s) {
    if (!s) return;
    bool quit;
    {
        std::lock_guard<std::mutex> g(S.mutex);
        quit = S.quit;
    }
    if (quit) return KeepOrDelete(S, s);
    Lock();
    Piece &p = pieces[slot];
    const bool taken = !Stopped() && p.used && p.gen == gen && !p.synth;
    if (taken) p.synth = Handle(s);
    Unlock();
    if (!taken) KeepOrDelete(S, s);
}

void LoaderThread(Synths *S) {
    for (;;) {
        bool needSpare;
        {
            std::lock_guard<std::mutex> g(S->mutex);
            needSpare = !S->spare && !S->broken && !S->quit;
        }
        if (needSpare) KeepOrDelete(*S, MakeSynth(*S));
        Job job;
        {
            std::unique_lock<std::mutex> g(S->mutex);
            S->wake.wait(g, [S] { return S->quit || !S->jobs.empty(); });
            if (S->quit) break;
            job = S->jobs.front();
            S->jobs.pop_front();
        }
        if (job.dispose)
            delete_fluid_synth(job.dispose);
        else if (job.slot >= 0)
            Deliver(*S, job.slot, job.gen, TakeSynth(*S));
    }
    std::lock_guard<std::mutex> g(S->mutex);
    S->finished = true;
    S->done.notify_all();
}

void PostJob(const Job &job) {
    {
        std::lock_guard<std::mutex> g(synths->mutex);
        synths->jobs.push_back(job);
    }
    synths->wake.notify_one();
}

// Deletes every synth and the settings; no thread may be using them.
void Free(Synths *S) {
    for (const Job &j : S->jobs)
        if (j.dispose) delete_fluid_synth(j.dispose);
    if (S->spare) delete_fluid_synth(S->spare);
    if (S->settings) delete_fluid_settings(S->settings);
    delete S;
}

}  // namespace

void SynthInit(bool headless, bool wanted) {
    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
    fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
    fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
    // Without the synthesiser's library there is no music whatever the
    // soundfonts: the line that said why is enough.
    if (!SoundLibraryLoaded()) {
        foundEarly.clear();
        return;
    }
    const std::string found = FindSoundfont();
    foundEarly = found;
    if (found.empty())
        std::fprintf(stderr, "velmora: no soundfont found, so no music; install the package "
                             "timgm6mb-soundfont or set VELMORA_SOUNDFONT to a .sf2 file\n");
    if (found.empty() || !wanted) return;
    synths = new Synths;
    Synths &S = *synths;
    S.soundfont = found;
    S.headless = headless;
    S.settings = new_fluid_settings();
    // In the window only the instruments a piece selects are read from the
    // soundfont: a 148 MB General MIDI set then costs what the music uses.
    // A file written headless keeps the whole font loaded: FluidSynth rounds
    // a few samples differently when it loads them on demand, and a demo's
    // file is to stay the same, byte for byte.
    FluidSettings(S.settings, !headless);
    if (headless)
        S.thread = std::thread([&S] {
            KeepOrDelete(S, MakeSynth(S));
            std::lock_guard<std::mutex> g(S.mutex);
            S.finished = true;
            S.done.notify_all();
        });
    else
        S.thread = std::thread(LoaderThread, &S);
}

void SynthShutdown() {
    foundEarly.clear();
    if (!synths) return;
    Synths *S = synths;
    synths = nullptr;
    bool finished;
    {
        std::unique_lock<std::mutex> g(S->mutex);
        S->quit = true;
        S->wake.notify_all();
        finished = S->done.wait_for(g, kLoaderGrace, [S] { return S->finished; });
    }
    if (finished) {
        if (S->thread.joinable()) S->thread.join();
        for (Piece &p : pieces)
            if (p.synth) delete_fluid_synth(Fluid(p.synth));
        Free(S);
    } else {
        // Still loading a soundfont: leave it to finish on its own.  It
        // hands nothing over once quit is set, and what it and the pieces
        // hold stays allocated until the process ends.
        if (S->thread.joinable()) S->thread.detach();
    }
    for (Piece &p : pieces) p.synth = nullptr;
}

void SynthStop() {
    if (!synths) return;
    std::lock_guard<std::mutex> g(synths->mutex);
    synths->quit = true;
    synths->wake.notify_all();
}

bool HaveSoundfont() { return synths || !foundEarly.empty(); }

void FindSoundfontOnce() {
    if (foundEarly.empty()) foundEarly = FindSoundfont();
}

void RequestSynth(int slot, uint32_t gen) {
    if (!synths) return;
    if (synths->headless) {
        WaitForPreload();
        Deliver(*synths, slot, gen, TakeSynth(*synths));
    } else if (Audible()) {
        PostJob({slot, gen, nullptr});
    }
}

void RequestMissingSynths() {
    if (!synths || synths->headless) return;
    std::vector<Job> wanted;
    Lock();
    for (int i = 0; i < kSlots; ++i)
        if (pieces[i].used && !pieces[i].synth) wanted.push_back({i, pieces[i].gen, nullptr});
    Unlock();
    PostJob({-1, 0, nullptr});   // wakes the loader to make its spare first
    for (const Job &j : wanted) PostJob(j);
}

void DisposeSynth(Synth *synth) {
    fluid_synth_t *s = Fluid(synth);
    if (!s) return;
    if (synths && !synths->headless)
        PostJob({0, 0, s});   // deleting takes a while: not on the game thread
    else
        delete_fluid_synth(s);
}

void WaitForPreload() {
    if (!synths || !synths->headless || !synths->thread.joinable()) return;
    synths->thread.join();
}

void SynthSend(Synth *s, const MidiSong &song, const MidiEvent &e) { FluidSend(Fluid(s), song, e); }

void SynthRestart(Synth *synth) {
    // Every channel set back, then what still sounds cut, in that order (a
    // reset alone lets notes ring on; made after the cut, it brings them
    // back); then the game's own set-up again.
    fluid_synth_t *s = Fluid(synth);
    fluid_synth_system_reset(s);
    fluid_synth_all_sounds_off(s, -1);
    FluidSetUp(s);
}

void SynthRender(Synth *s, const MidiSong &song, float *out, int n, int64_t &pos, size_t &next) {
    FluidRender(Fluid(s), song, out, n, pos, next);
}

// The music backend needs to be told nothing besides.
void MusicTold(MusicCall, int, const char *, float) {}

}  // namespace snd
