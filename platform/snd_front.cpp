// snd_front.cpp -- sound effects and music: the calls of the game, the
// same in every build.
//
// One mixer (snd_mix.cpp) serves every device.  In the window it runs
// inside the device's callback (the desktop) or once a frame for the page's
// output (the browser); headless there is no device and A_HeadlessFrame
// pulls exactly one game frame (735 sample frames) from it and appends it
// to the --audio-out file.  Output is always 44100 Hz, 16-bit, stereo.
// snd_local.h has the map of the sound files.
#include "snd_local.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace snd {

Effect effects[kSlots];
Piece pieces[kSlots];

}  // namespace snd

using namespace snd;

namespace {

constexpr int kRampFrames = 256;     // music volume changes glide over 5.8 ms

bool inited = false;
bool headlessMode = false;
bool mayHear = false;         // a device may play the mix in this run
bool deviceWaiting = false;   // the window's device, opened by A_OpenDevice

// The lowest slot of the table that is not in use, or -1.
template <typename Slot, size_t N>
int FreeSlot(const Slot (&slots)[N]) {
    for (size_t i = 0; i < N; ++i)
        if (!slots[i].used) return int(i);
    return -1;
}

bool ValidEffect(int32_t h) { return h >= 0 && h < kSlots && effects[h].used; }
bool ValidPiece(int32_t h) { return h >= 0 && h < kSlots && pieces[h].used; }

// 0..100 percent to -100..0 dB: (100 - v)^2 hundredths of a decibel, 0
// (or NaN) exact silence.
float MusicGain(float v) {
    if (!(v > 0)) return 0.0f;
    v = std::min(v, 100.0f);
    if (v >= 100.0f) return 1.0f;
    const double db = -(100.0 - v) * (100.0 - v) / 100.0;
    return static_cast<float>(std::pow(10.0, db / 20.0));
}

}  // namespace

// ---------------------------------------------------------------------------
// Start and end
// ---------------------------------------------------------------------------

// The process ends without A_Shutdown (exit from a handler, a lost
// display): the device's thread may still call the mixer while the tables
// are destroyed, and the loader may be busy.  From here on the callback
// fills silence and the loader hands nothing over; nothing is waited for.
static void AtExit() {
    if (!inited) return;
    StopMixing();
    SynthStop();
}

void A_Init(bool headless, bool deviceLater) {
    static bool atExitSet = false;
    if (!atExitSet) atExitSet = std::atexit(AtExit) == 0;
    if (inited) A_Shutdown();
    inited = true;
    headlessMode = headless;
    mayHear = DeviceMayPlay(headless);

    if (headless && !g_opt.audioOut.empty()) OpenOutFile(g_opt.audioOut);
    // The device first: its first attempt keeps standard error to itself
    // for a moment, and no other thread may be saying something then.
    deviceWaiting = !headless && deviceLater;
    if (!headless && !deviceLater) OpenDevice(false);
    // Headless without a file nothing is ever heard: pieces are only parsed.
    SynthInit(headless, !headless || OutFileOpen());
    if (!headless && !deviceLater) WatchDevice();
}

// Until now nothing has been mixed: music started meanwhile begins at its
// start and effects played meanwhile from their first sample, in the
// device's first block, as when the music's synth arrives a moment after
// its load.  The pieces loaded meanwhile get their synths now.
void A_OpenDevice() {
    if (!inited || !deviceWaiting) return;
    deviceWaiting = false;
    OpenDevice(true);
    WatchDevice();
    if (Audible()) RequestMissingSynths();
}

void A_Shutdown() {
    if (!inited) return;
    deviceWaiting = false;
    for (int i = 0; i < kSlots; ++i)
        if (pieces[i].used) MusicTold(MUSIC_RELEASE, i, nullptr, 0);
    if (!headlessMode) CloseDevice();
    SynthShutdown();
    for (Piece &p : pieces) p = Piece{};
    for (Effect &e : effects) e = Effect{};
    CloseOutFile();
    mayHear = false;
    inited = false;
}

void A_HeadlessFrame() {
    if (!OutFileOpen()) return;
    WaitForPreload();
    static int16_t block[kFrameBlock * 2];
    Mix(block, kFrameBlock);
    WriteOut(block, kFrameBlock);
}

// ---------------------------------------------------------------------------
// Effects
// ---------------------------------------------------------------------------

// The flags of the loads and the two numbers of a play are the game's
// interface; nothing here depends on them.
int32_t LunaSound::CreateFromFile(const char *path, int) {
    int32_t h = -1;
    std::vector<uint8_t> bytes;
    Effect loaded;
    if (path && ReadResource(path, bytes) && DecodeWav(bytes, mayHear || OutFileOpen(), loaded, path)) {
        Lock();
        h = FreeSlot(effects);
        if (h >= 0) {
            loaded.used = true;
            effects[h] = std::move(loaded);
        }
        Unlock();
    }
    if (TraceOn()) TraceCall("[\"se_load\"," + JsonString(path) + "," + std::to_string(h) + "]");
    return h;
}

void LunaSound::Release(int32_t handle) {
    if (TraceOn()) TraceCall("[\"se_release\"," + std::to_string(handle) + "]");
    if (!ValidEffect(handle)) return;
    Effect gone;
    Lock();
    std::swap(gone, effects[handle]);
    Unlock();
}   // gone's samples are freed here, outside the lock

void SetSoundVolume(int32_t handle, float percent) {
    if (TraceOn())
        TraceCall("[\"se_volume\"," + std::to_string(handle) + "," + JsonFloat(percent) + "]");
    if (!ValidEffect(handle)) return;
    const float gain = percent > 0 ? std::min(percent, 100.0f) / 100.0f : 0.0f;
    Lock();
    effects[handle].gain = gain;
    Unlock();
}

void PlaySoundEffect(int32_t handle, int, int) {
    if (TraceOn()) TraceCall("[\"se_play\"," + std::to_string(handle) + "]");
    if (!ValidEffect(handle)) return;
    Lock();
    if (effects[handle].frames > 0) WakeDevice();
    effects[handle].pos = 0;   // again while it sounds: from the start
    effects[handle].playing = effects[handle].frames > 0;
    Unlock();
}

// ---------------------------------------------------------------------------
// Music
// ---------------------------------------------------------------------------

int32_t LunaMusic::CreateFromMidi(const char *path, int) {
    int32_t h = -1;
    std::vector<uint8_t> bytes;
    Piece loaded;
    if (!inited) FindSoundfontOnce();   // parsed, never heard
    MidiResult parsed = kMidiBroken;
    if (HaveSoundfont() && path && ReadResource(path, bytes)) {
        parsed = MidiParse(bytes.data(), bytes.size(), loaded.song);
        // A file that is no MIDI file is simply not music; one that is but
        // would cost the mixer too much is said once.
        if (parsed != kMidiOk && parsed != kMidiBroken)
            std::fprintf(stderr, "velmora: %s: music refused: %s\n", path, MidiError(parsed));
    }
    if (parsed == kMidiOk) {
        Lock();
        h = FreeSlot(pieces);
        if (h >= 0) {
            loaded.used = true;
            loaded.gen = pieces[h].gen + 1;
            pieces[h] = std::move(loaded);
        }
        const uint32_t gen = h >= 0 ? pieces[h].gen : 0;
        Unlock();
        if (h >= 0) MusicTold(MUSIC_LOAD, h, path, 0);
        if (h >= 0 && inited) RequestSynth(h, gen);
    }
    if (TraceOn()) TraceCall("[\"bgm_load\"," + JsonString(path) + "," + std::to_string(h) + "]");
    return h;
}

void LunaMusic::Release(int32_t handle) {
    if (TraceOn()) TraceCall("[\"bgm_release\"," + std::to_string(handle) + "]");
    if (!ValidPiece(handle)) return;
    MusicTold(MUSIC_RELEASE, handle, nullptr, 0);
    Piece gone;
    Lock();
    std::swap(gone, pieces[handle]);
    pieces[handle].gen = gone.gen + 1;   // a synth still on its way is sent back
    Unlock();
    DisposeSynth(gone.synth);
}

void PlayMusic(int32_t handle) {
    if (TraceOn()) TraceCall("[\"bgm_play\"," + std::to_string(handle) + "]");
    if (!ValidPiece(handle)) return;
    Lock();
    Piece &p = pieces[handle];
    if (p.target > 0) WakeDevice();
    p.playing = true;
    p.fresh = true;
    p.pos = 0;
    p.next = 0;
    Unlock();
    MusicTold(MUSIC_PLAY, handle, nullptr, 0);
}

void SetMusicVolume(int32_t handle, float percent) {
    if (TraceOn())
        TraceCall("[\"bgm_volume\"," + std::to_string(handle) + "," + JsonFloat(percent) + "]");
    if (!ValidPiece(handle)) return;
    const float target = MusicGain(percent);
    Lock();
    Piece &p = pieces[handle];
    if (p.playing && target > 0) WakeDevice();
    p.target = target;
    if (!p.playing || p.fresh) {
        // Nothing has sounded yet: start at the new level.
        p.gain = target;
        p.rampLeft = 0;
    } else {
        p.step = (target - p.gain) / kRampFrames;
        p.rampLeft = kRampFrames;
    }
    Unlock();
    MusicTold(MUSIC_VOLUME, handle, nullptr, target);
}
