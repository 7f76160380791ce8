// snd_dma.cpp -- the desktop's sound device: SDL's audio device in the
// window, and the thread that watches it.
#include "sys.h"
#include "snd_local.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace snd {
namespace {

// Device buffer: 2048 sample frames, 46 ms.  Under a real sound server on
// a loaded machine 512 and 1024 both underran (docs/audio.md).
constexpr int kDeviceSamples = 2048;

// The mixer's lock, held by the callback while it mixes and by the game
// thread while it changes a table.  Ours rather than SDL's device lock, so
// that it outlives any device and a std::mutex's destructor does nothing.
std::mutex mixMutex;
bool stopped = false;   // the process is ending: the callback only fills silence
// The device rests: closed while nothing could be heard (below).  Both
// with the mixer locked.
bool asleep = false;
bool wakeAsked = false;   // a sound wants the device: the clock below stands

// The device, owned by the watcher thread once it runs (by A_Init's
// thread before, and by A_Shutdown's after it has stopped).
SDL_AudioDeviceID device = 0;
bool driverUp = false;            // SDL_AudioInit succeeded
std::atomic<bool> audible{false};  // a real device plays the mix
std::atomic<int64_t> lastCallback{0};   // steady clock, nanoseconds

// How often the watcher looks at the device, moves the mixer on while none
// plays, and tries to open one.
constexpr auto kWatchPlaying = std::chrono::milliseconds(250);
constexpr auto kWatchSilent = std::chrono::milliseconds(100);
constexpr auto kRetry = std::chrono::seconds(1);
// Each attempt that finds nothing waits twice as long before the next, up
// to kRetryMost: with no server and no card an attempt costs SDL's whole
// audio start (ALSA reads its configuration, a hotplug thread starts), about
// a hundredth of a second of CPU.  A server's socket or a card that appears
// meanwhile brings the next attempt forward to the next look (HostAudioSigns).
constexpr auto kRetryMost = std::chrono::seconds(16);
// A device that has played nothing that could be heard for this long is
// closed until a sound wants it: the sound server's client otherwise wakes
// a hundred times a second to feed it silence.  While it rests the watcher
// looks in seldom; a sound that wants the device wakes it at once.
constexpr int64_t kRestAfter = 2000000000;   // ns
constexpr auto kWatchResting = std::chrono::seconds(1);
// How long A_Shutdown waits for the watcher, which may be inside SDL
// opening a device on a server that does not answer.
constexpr auto kWatcherGrace = std::chrono::milliseconds(500);

// The watcher's own state, on the heap and never destroyed by a static
// destructor (see snd_synth.cpp's Synths).
struct Watcher {
    std::mutex mutex;
    std::condition_variable wake, done;
    bool quit = false, finished = false;
    bool wanted = false;   // a sound wants the resting device open
    int64_t askedAt = 0;   // since when (steady clock, ns)
    std::thread thread;
};
Watcher *watcher = nullptr;

int64_t Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Set when the device opens after a rest; the first callback after it
// says, with --verbose, how long the sound waited.
std::atomic<int64_t> wokenAt{0};

void SDLCALL DeviceCallback(void *, Uint8 *stream, int len) {
    std::lock_guard<std::mutex> g(mixMutex);
    const int64_t now = Now();
    lastCallback.store(now, std::memory_order_relaxed);
    if (stopped || asleep)
        std::memset(stream, 0, size_t(len));
    else
        Mix(reinterpret_cast<int16_t *>(stream), len / 4, true);
    if (const int64_t asked = wokenAt.exchange(0, std::memory_order_relaxed))
        std::fprintf(stderr, "velmora: the sound device is open again: its first block %.1f ms "
                             "after the sound that wanted it\n", (now - asked) / 1e6);
}

SDL_AudioDeviceID OpenDefault() {
    SDL_AudioSpec want{}, have{};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kDeviceSamples;
    want.callback = DeviceCallback;
    return SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
}

// When the watcher next tries to open a device while none plays: a second
// after a loss, then twice as long after each attempt that found nothing
// (kRetryMost at most), and at once when HostAudioSigns changed since the last one.
struct RetryClock {
    std::chrono::steady_clock::duration wait = kRetry;
    std::chrono::steady_clock::time_point next, look;
    uint64_t signs = 0;
    void Start() {
        const auto now = std::chrono::steady_clock::now();
        wait = kRetry;
        next = look = now + kRetry;
        signs = HostAudioSigns();
    }
    bool Due() {
        const auto now = std::chrono::steady_clock::now();
        if (now >= next) return true;
        if (now < look) return false;
        look = now + kRetry;
        const uint64_t seen = HostAudioSigns();
        if (seen == signs) return false;
        wait = kRetry;
        return true;
    }
    void Failed() {
        const auto now = std::chrono::steady_clock::now();
        signs = HostAudioSigns();
        next = now + wait;
        look = now + kRetry;
        wait = std::min<std::chrono::steady_clock::duration>(wait * 2, kRetryMost);
    }
};

// Opens the default device and starts it; true when a real one plays.
// A driver that plays nowhere (SDL's dummy one, chosen by SDL_AUDIODRIVER)
// counts as none.
bool TryOpen(std::string *why) {
    if (!driverUp) driverUp = SDL_AudioInit(nullptr) == 0;
    if (driverUp) {
        const char *driver = SDL_GetCurrentAudioDriver();
        if (driver && std::strcmp(driver, "dummy") == 0) {
            if (why) *why = "";
            return false;
        }
        device = OpenDefault();
    }
    if (!device) {
        if (why) *why = HostNoAudioCause(SDL_GetError());
        if (driverUp) SDL_AudioQuit();
        driverUp = false;
        return false;
    }
    {
        std::lock_guard<std::mutex> g(mixMutex);
        audible = true;
    }
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void Release() {
    if (device) SDL_CloseAudioDevice(device);
    device = 0;
    if (driverUp) SDL_AudioQuit();
    driverUp = false;
}

// Moves the mixer on to now while nobody hears it (with the mixer locked).
// While a sound waits for the resting device to open it stands, so that
// the sound starts from its beginning.
struct SilentClock {
    int64_t start = 0, moved = 0;   // ns; sample frames moved since start
    void Begin(int64_t at) { start = at, moved = 0; }
    void Tick() {
        if (wakeAsked) return;
        const int64_t due = (Now() - start) / 1000 * kRate / 1000000;
        if (!stopped) Advance(due - moved);
        moved = due;
    }
};
SilentClock silentClock;   // with the mixer locked

void Tick() {
    std::lock_guard<std::mutex> g(mixMutex);
    silentClock.Tick();
}

// Nothing the mixer makes can be heard: no effect plays, and every piece
// that plays is held at volume 0 (with the mixer locked).
bool Inaudible() {
    for (const Effect &e : effects)
        if (e.used && e.playing) return false;
    for (const Piece &p : pieces)
        if (p.used && p.playing && !(p.gain == 0.0f && p.target == 0.0f && p.rampLeft == 0))
            return false;
    return true;
}

bool verbose = false;

// The device went away, or did not open again after a rest: the mixer
// moves on by the clock from at, and a device is looked for again
// (RetryClock).
void Lost(int64_t at) {
    std::fprintf(stderr, "velmora: the audio device went away; sound resumes when one is back\n");
    {
        std::lock_guard<std::mutex> g(mixMutex);
        audible = false;
        asleep = wakeAsked = false;
        silentClock.Begin(at);
    }
    Release();
}

// Opens the device again after a rest; false when it does not open.
bool Reopen(int64_t asked) {
    device = OpenDefault();
    if (!device) return false;
    {
        std::lock_guard<std::mutex> g(mixMutex);
        asleep = wakeAsked = false;
    }
    if (verbose) wokenAt.store(asked, std::memory_order_relaxed);
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void Watch(Watcher *W, bool playing) {
    {
        std::lock_guard<std::mutex> g(mixMutex);
        silentClock.Begin(Now());
    }
    bool resting = false;
    int64_t quietSince = 0, askedAt = 0;
    // A driver that plays nowhere by request is not looked past.
    const bool retry = playing || driverUp == false;
    RetryClock retryClock;
    retryClock.Start();
    for (;;) {
        bool wanted;
        {
            std::unique_lock<std::mutex> g(W->mutex);
            const auto period = resting ? kWatchResting : playing ? kWatchPlaying : kWatchSilent;
            if (W->wake.wait_for(g, period, [W] { return W->quit || W->wanted; }) && W->quit) break;
            wanted = W->wanted;
            W->wanted = false;
            askedAt = W->askedAt;
        }
        if (resting) {
            if (!wanted) {
                Tick();
                continue;
            }
            resting = false;
            if (!Reopen(askedAt)) {
                Lost(Now());
                playing = false;
                retryClock.Start();
            }
            continue;
        }
        if (playing) {
            if (SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_STOPPED) {
                // The music goes on from the last block the device took.
                Lost(lastCallback.load(std::memory_order_relaxed));
                playing = false;
                retryClock.Start();
                continue;
            }
            // Rests once nothing could be heard for kRestAfter.  Marked
            // resting first, with the mixer locked, so that a sound played
            // from here on asks for the device again.
            {
                std::lock_guard<std::mutex> g(mixMutex);
                if (stopped || !Inaudible()) {
                    quietSince = 0;
                    continue;
                }
                const int64_t now = Now();
                if (!quietSince) quietSince = now;
                if (now - quietSince < kRestAfter) continue;
                quietSince = 0;
                asleep = true;   // the callback fills silence until the close
                silentClock.Begin(now);
            }
            // A sound played during the close finds the device wanted at
            // the next wait, which then returns at once.
            SDL_CloseAudioDevice(device);
            device = 0;
            resting = true;
            if (verbose) std::fprintf(stderr, "velmora: nothing to hear: the sound device rests\n");
            continue;
        }
        Tick();
        if (!retry || !retryClock.Due()) continue;
        Tick();
        if (TryOpen(nullptr)) {
            std::fprintf(stderr, "velmora: sound on %s\n", SDL_GetCurrentAudioDriver());
            RequestMissingSynths();
            playing = true;
        } else {
            retryClock.Failed();
        }
    }
    // SDL keeps per-thread state (its error text) for a thread it did not
    // make until that thread gives it back.
    SDL_TLSCleanup();
    std::lock_guard<std::mutex> g(W->mutex);
    W->finished = true;
    W->done.notify_all();
}

}  // namespace

void Lock() { mixMutex.lock(); }

void WakeDevice() {
    if (!asleep || wakeAsked || stopped) return;
    silentClock.Tick();   // the music moved on to now, then stands
    wakeAsked = true;
    if (Watcher *W = watcher) {
        {
            std::lock_guard<std::mutex> g(W->mutex);
            W->wanted = true;
            W->askedAt = Now();
        }
        W->wake.notify_one();
    }
}
void Unlock() { mixMutex.unlock(); }

void StopMixing() {
    std::lock_guard<std::mutex> g(mixMutex);
    stopped = true;
}

bool Stopped() { return stopped; }

bool DeviceAudible() { return audible; }

bool DeviceMayPlay(bool headless) { return !headless; }

void OpenDevice(bool othersRunning) {
    // The first attempt is made here, before the watcher runs, so that a
    // game with a device starts with its sound; everything else belongs to
    // the watcher.  The system's own complaints about a missing device are
    // kept off standard error for it.
    std::string why;
    const bool playing = HostOpenAudioQuietly(othersRunning, TryOpen, &why);
    if (!playing && !why.empty())
        std::fprintf(stderr, "velmora: no audio device (%s); running without sound until one appears\n",
                     why.c_str());
}

void WatchDevice() {
    verbose = g_opt.verbose;
    watcher = new Watcher;
    watcher->thread = std::thread(Watch, watcher, device != 0 && audible);
}

void CloseDevice() {
    if (Watcher *W = watcher) {
        watcher = nullptr;
        bool finished;
        {
            std::unique_lock<std::mutex> g(W->mutex);
            W->quit = true;
            W->wake.notify_all();
            finished = W->done.wait_for(g, kWatcherGrace, [W] { return W->finished; });
        }
        if (!finished) {
            // Stuck in SDL on a server that does not answer: the device is
            // left to the end of the process.
            W->thread.detach();
            audible = false;
            return;
        }
        W->thread.join();
        delete W;
    }
    Release();
    audible = false;
}

}  // namespace snd
