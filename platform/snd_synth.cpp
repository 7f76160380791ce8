// snd_synth.cpp -- the soundfont, FluidSynth's synths and the loader thread.
//
// Each piece of music plays on a synth of its own.  Loading the soundfont
// into a synth takes tens of milliseconds, so in the window a loader thread
// builds them and keeps one fresh synth ready for the next piece; a piece's
// synth arrives a moment after its load.  Headless the first load runs on a
// thread started at A_Init and is waited for before the first mix or music
// load, so that two identical runs give identical files.
#include "snd_local.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

namespace snd {
namespace {

std::string soundfont;              // path found, "" none
fluid_settings_t *settings = nullptr;
bool soundfontBroken = false;
// A synth with the soundfont loaded that has never played, kept ready for
// the next piece (and keeping the soundfont's samples cached meanwhile).  A
// synth that has played is deleted, not reused: a reset leaves its notes
// fading and its reverb ringing.
std::mutex spareMutex;
fluid_synth_t *spare = nullptr;

// Work of the loader thread (window only): a synth for the piece in slot
// (if the slot still holds generation gen), or a synth to delete.
struct Job {
    int slot;
    uint32_t gen;
    fluid_synth_t *dispose;
};
std::thread loader;
std::mutex jobMutex;
std::condition_variable jobCv;
std::deque<Job> jobs;
bool loaderQuit = false;
std::thread preload;                // headless: the first soundfont load

bool UsableSoundfont(const std::string &path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec) &&
           fluid_is_soundfont(path.c_str());
}

std::string FindSoundfont() {
    if (const char *env = std::getenv("VELMORA_SOUNDFONT"); env && *env) {
        if (UsableSoundfont(env)) return env;
        std::fprintf(stderr, "velmora: VELMORA_SOUNDFONT=%s is not a readable soundfont; "
                             "looking in /usr/share/sounds/sf2\n", env);
    }
    const std::string dir = "/usr/share/sounds/sf2/";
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
fluid_synth_t *MakeSynth() {
    {
        std::lock_guard<std::mutex> g(spareMutex);
        if (soundfontBroken) return nullptr;
    }
    fluid_synth_t *s = new_fluid_synth(settings);
    if (s && fluid_synth_sfload(s, soundfont.c_str(), 1) != FLUID_FAILED) return s;
    if (s) delete_fluid_synth(s);
    std::lock_guard<std::mutex> g(spareMutex);
    if (!soundfontBroken)
        std::fprintf(stderr, "velmora: the soundfont %s does not load; music is silent\n",
                     soundfont.c_str());
    soundfontBroken = true;
    return nullptr;
}

// Keeps a synth that has never played as the spare, or deletes it.
void KeepOrDelete(fluid_synth_t *s) {
    if (!s) return;
    {
        std::lock_guard<std::mutex> g(spareMutex);
        if (!spare) {
            spare = s;
            return;
        }
    }
    delete_fluid_synth(s);
}

fluid_synth_t *TakeSynth() {
    {
        std::lock_guard<std::mutex> g(spareMutex);
        if (fluid_synth_t *s = spare) {
            spare = nullptr;
            return s;
        }
    }
    return MakeSynth();
}

// Hands a synth to the piece in slot, if the slot still holds the piece the
// synth was made for.
void Deliver(int slot, uint32_t gen, fluid_synth_t *s) {
    if (!s) return;
    Lock();
    Piece &p = pieces[slot];
    const bool taken = p.used && p.gen == gen && !p.synth;
    if (taken) p.synth = s;
    Unlock();
    if (!taken) KeepOrDelete(s);
}

void LoaderThread() {
    for (;;) {
        bool needSpare;
        {
            std::lock_guard<std::mutex> g(spareMutex);
            needSpare = !spare && !soundfontBroken;
        }
        if (needSpare) KeepOrDelete(MakeSynth());
        Job job;
        {
            std::unique_lock<std::mutex> g(jobMutex);
            jobCv.wait(g, [] { return loaderQuit || !jobs.empty(); });
            if (loaderQuit) return;
            job = jobs.front();
            jobs.pop_front();
        }
        if (job.dispose)
            delete_fluid_synth(job.dispose);
        else
            Deliver(job.slot, job.gen, TakeSynth());
    }
}

void PostJob(const Job &job) {
    {
        std::lock_guard<std::mutex> g(jobMutex);
        jobs.push_back(job);
    }
    jobCv.notify_one();
}

}  // namespace

void SynthInit(bool headless, bool wanted) {
    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
    fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
    fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
    soundfont = FindSoundfont();
    if (soundfont.empty())
        std::fprintf(stderr, "velmora: no soundfont found, so no music; install the package "
                             "timgm6mb-soundfont or set VELMORA_SOUNDFONT to a .sf2 file\n");
    if (soundfont.empty() || !wanted) return;
    settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", kRate);
    // The synth's own gain is 0.2; 0.6 puts typical General MIDI music a
    // little under the level of the effects.
    fluid_settings_setnum(settings, "synth.gain", 0.6);
    fluid_settings_setint(settings, "synth.reverb.active", 1);
    fluid_settings_setint(settings, "synth.chorus.active", 1);
    fluid_settings_setint(settings, "synth.cpu-cores", 1);
    // Our scheduler counts samples; a fluid player would too.
    fluid_settings_setstr(settings, "player.timing-source", "sample");
    soundfontBroken = false;
    loaderQuit = false;
    if (headless)
        preload = std::thread([] { KeepOrDelete(MakeSynth()); });
    else
        loader = std::thread(LoaderThread);
}

void SynthShutdown() {
    if (loader.joinable()) {
        {
            std::lock_guard<std::mutex> g(jobMutex);
            loaderQuit = true;
        }
        jobCv.notify_all();
        loader.join();
    }
    WaitForPreload();
    for (const Job &j : jobs)
        if (j.dispose) delete_fluid_synth(j.dispose);
    jobs.clear();
    for (Piece &p : pieces)
        if (p.synth) delete_fluid_synth(p.synth);
    if (spare) delete_fluid_synth(spare);
    spare = nullptr;
    if (settings) delete_fluid_settings(settings);
    settings = nullptr;
    soundfont.clear();
}

bool HaveSoundfont() { return !soundfont.empty(); }

void FindSoundfontOnce() {
    if (soundfont.empty()) soundfont = FindSoundfont();
}

void RequestSynth(int slot, uint32_t gen, bool headless) {
    if (!settings) return;
    if (headless) {
        WaitForPreload();
        Deliver(slot, gen, TakeSynth());
    } else {
        PostJob({slot, gen, nullptr});
    }
}

void DisposeSynth(fluid_synth_t *s) {
    if (!s) return;
    if (loader.joinable())
        PostJob({0, 0, s});   // deleting takes a while: not on the game thread
    else
        delete_fluid_synth(s);
}

void WaitForPreload() {
    if (preload.joinable()) preload.join();
}

}  // namespace snd
