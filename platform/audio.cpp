// audio.cpp -- sound effects and music.
//
// One mixer serves both backends.  In the window it runs inside SDL's audio
// callback; headless there is no device and A_HeadlessFrame pulls exactly one
// game frame (735 sample frames) from it and appends it to the --audio-out
// file.  Output is always 44100 Hz, 16-bit, stereo.
//
// Effects are WAV files decoded by SDL and converted once to the output
// format.  Music is a Standard MIDI File, parsed here into one list of events
// stamped in sample frames, and played by our own scheduler into a FluidSynth
// synth of its own.  Scheduling in samples rather than by the wall clock makes
// the loop exact: the events of the next pass go out in the very block in
// which the last pass ends, with nothing reset in between.
//
// Threads: the game thread makes every call below; in the window the audio
// callback runs the mixer, and a loader thread builds synths (loading a
// soundfont takes tens of milliseconds) so that no call of the game waits for
// one.  Every change of the effect and piece tables is made with the audio
// device locked.
#include "internal.h"

#include <SDL.h>
#include <fluidsynth.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kSlots = 64;
constexpr int kFrameBlock = 735;     // sample frames per game frame at 60 fps
constexpr int kDeviceSamples = 512;  // device buffer: 11.6 ms
constexpr int kRampFrames = 256;     // music volume changes glide over 5.8 ms
constexpr int kChunk = 1024;         // the mixer works in pieces of this size
constexpr int64_t kMaxPieceFrames = int64_t(kRate) * 3600 * 6;
// A piece loops only when a pass is long enough and not absurdly dense.
constexpr int64_t kMinLoopFrames = 2048;
constexpr int64_t kMaxEventsPerSecond = 50000;

// ---------------------------------------------------------------------------
// Tables
// ---------------------------------------------------------------------------

struct Effect {
    bool used = false;
    std::vector<int16_t> pcm;   // stereo, interleaved, 44100 Hz
    size_t frames = 0;
    float gain = 1.0f;          // linear, 0..1
    bool playing = false;
    size_t pos = 0;             // next sample frame to play
};

struct MidiEvent {
    int64_t at;                 // sample frame within one pass
    uint8_t status, d1, d2;
    uint32_t sysex, sysexLen;   // a system exclusive message in Piece::sysex
};

struct Piece {
    bool used = false;
    uint32_t gen = 0;           // changes on every load and release of the slot
    std::vector<MidiEvent> events;
    std::vector<uint8_t> sysex;
    int64_t length = 0;         // one pass in sample frames; 0: does not loop
    fluid_synth_t *synth = nullptr;   // null until the loader delivers it
    bool playing = false;
    bool fresh = false;         // started, nothing rendered yet
    bool dirty = false;         // the synth has played: reset it on a restart
    int64_t pos = 0;            // sample frame within the pass
    size_t next = 0;            // next event to send
    float gain = 1.0f, target = 1.0f, step = 0.0f;
    int rampLeft = 0;
};

Effect effects[kSlots];
Piece pieces[kSlots];

bool inited = false;
bool headlessMode = false;
SDL_AudioDeviceID device = 0;
bool audioViaSubsystem = false;   // false: the dummy driver, started by hand
FILE *outFile = nullptr;
uint64_t outFrames = 0;

// Scratch of the mixer (touched by the mixer only).
float mixAcc[kChunk * 2];
float synthOut[kChunk * 2];

// ---------------------------------------------------------------------------
// Locking: only the window has a second thread in the mixer.
// ---------------------------------------------------------------------------

void Lock() {
    if (device) SDL_LockAudioDevice(device);
}
void Unlock() {
    if (device) SDL_UnlockAudioDevice(device);
}

// ---------------------------------------------------------------------------
// Soundfont and synths
// ---------------------------------------------------------------------------

std::string soundfont;              // path found at A_Init, "" none
fluid_settings_t *settings = nullptr;
bool synthsWanted = false;          // false headless without --audio-out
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

void JoinPreload() {
    if (preload.joinable()) preload.join();
}

// ---------------------------------------------------------------------------
// Standard MIDI Files
// ---------------------------------------------------------------------------

struct Reader {
    const uint8_t *p, *end;
    bool ok = true;

    bool Has(size_t n) const { return ok && static_cast<size_t>(end - p) >= n; }
    uint32_t Byte() {
        if (!Has(1)) return ok = false, 0;
        return *p++;
    }
    uint32_t Big(int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) v = v << 8 | Byte();
        return v;
    }
    // A variable-length quantity: at most four bytes, seven bits each.
    uint32_t Var() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const uint32_t b = Byte();
            v = v << 7 | (b & 0x7F);
            if (!(b & 0x80)) return v;
        }
        ok = false;
        return 0;
    }
};

struct RawEvent {
    uint64_t tick;
    uint8_t status, d1, d2;
    uint32_t a, b;    // tempo: a = microseconds a quarter; sysex: offset, length
};

constexpr uint8_t kTempo = 0xFF;   // status of a tempo change among RawEvents

// Reads one track chunk's events; false when they do not parse.
bool ParseTrack(Reader r, std::vector<RawEvent> &out, std::vector<uint8_t> &sysex,
                uint64_t &endTick) {
    uint64_t tick = 0;
    uint8_t running = 0;
    while (r.Has(1)) {
        tick += r.Var();
        if (!r.ok) return false;
        uint8_t status = static_cast<uint8_t>(r.Byte());
        if (status < 0x80) {
            if (!running) return false;   // data without a status
            --r.p;
            status = running;
        }
        if (status < 0xF0) {
            running = status;
            const uint8_t kind = status & 0xF0;
            const uint32_t d1 = r.Byte();
            const uint32_t d2 = (kind == 0xC0 || kind == 0xD0) ? 0 : r.Byte();
            if (!r.ok || d1 > 0x7F || d2 > 0x7F) return false;
            out.push_back({tick, status, uint8_t(d1), uint8_t(d2), 0, 0});
        } else if (status == 0xFF) {
            running = 0;
            const uint32_t type = r.Byte();
            const uint32_t len = r.Var();
            if (!r.Has(len)) return false;
            const uint8_t *data = r.p;
            r.p += len;
            if (type == 0x2F) break;   // end of track
            if (type == 0x51 && len == 3)
                out.push_back({tick, kTempo, 0, 0,
                               uint32_t(data[0]) << 16 | uint32_t(data[1]) << 8 | data[2], 0});
        } else if (status == 0xF0 || status == 0xF7) {
            running = 0;
            const uint32_t len = r.Var();
            if (!r.Has(len)) return false;
            // Only complete messages (F0 ... F7) go to the synth; F7 packets
            // continue or escape something that it has no use for.
            if (status == 0xF0 && len > 0 && r.p[len - 1] == 0xF7) {
                out.push_back({tick, 0xF0, 0, 0, uint32_t(sysex.size()), len - 1});
                sysex.insert(sysex.end(), r.p, r.p + len - 1);
            }
            r.p += len;
        } else {
            return false;   // system common and real-time bytes have no place in a file
        }
    }
    endTick = tick;
    return r.ok;
}

// Parses a whole file into p.events, p.sysex and p.length.  Formats 0, 1 and
// 2 are all played as one set of tracks sounding together.
bool ParseMidi(const std::vector<uint8_t> &bytes, Piece &p) {
    Reader r{bytes.data(), bytes.data() + bytes.size()};
    if (!r.Has(14) || std::memcmp(r.p, "MThd", 4) != 0) return false;
    r.p += 4;
    const uint32_t headerLen = r.Big(4);
    if (headerLen < 6 || !r.Has(headerLen)) return false;
    const uint8_t *headerEnd = r.p + headerLen;
    const uint32_t format = r.Big(2), tracks = r.Big(2), division = r.Big(2);
    r.p = headerEnd;
    if (format > 2 || tracks == 0 || division == 0) return false;

    // Ticks to sample frames: frames = ticks * tempo * num / den.
    const bool smpte = division & 0x8000;
    uint64_t num = kRate, den = 1000000ull * division;   // with tempo in microseconds
    if (smpte) {
        const int fps = -static_cast<int8_t>(division >> 8);
        const uint32_t perFrame = division & 0xFF;
        if (fps <= 0 || perFrame == 0) return false;
        // 29 stands for 30000/1001 frames a second (drop frame).
        num = fps == 29 ? uint64_t(kRate) * 1001 : kRate;
        den = fps == 29 ? 30000ull * perFrame : uint64_t(fps) * perFrame;
    }

    std::vector<RawEvent> raw;
    uint64_t endTick = 0;
    uint32_t found = 0;
    while (found < tracks) {
        if (!r.Has(8)) return false;   // fewer tracks than the header says
        const bool isTrack = std::memcmp(r.p, "MTrk", 4) == 0;
        r.p += 4;
        const uint32_t len = r.Big(4);
        if (!r.Has(len)) return false;
        if (isTrack) {
            uint64_t trackEnd = 0;
            if (!ParseTrack(Reader{r.p, r.p + len}, raw, p.sysex, trackEnd)) return false;
            endTick = std::max(endTick, trackEnd);
            ++found;
        }
        r.p += len;   // chunks of other kinds are skipped
    }
    // Tracks were read one after the other; a stable sort keeps, within one
    // tick, the order of the tracks and of the events in each.
    std::stable_sort(raw.begin(), raw.end(),
                     [](const RawEvent &a, const RawEvent &b) { return a.tick < b.tick; });

    // Walk the tempo map.  elapsed counts ticks * microseconds-a-quarter (or
    // plain ticks for SMPTE), exact in 128 bits.
    unsigned __int128 elapsed = 0;
    uint64_t lastTick = 0, tempo = 500000;
    auto framesAt = [&](uint64_t tick) {
        const unsigned __int128 t = elapsed + (unsigned __int128)(tick - lastTick) * (smpte ? 1 : tempo);
        const unsigned __int128 f = t * num / den;
        return f > (unsigned __int128)kMaxPieceFrames ? kMaxPieceFrames + 1 : int64_t(f);
    };
    p.events.clear();
    p.events.reserve(raw.size());
    for (const RawEvent &e : raw) {
        const int64_t at = framesAt(e.tick);
        if (at > kMaxPieceFrames) return false;
        elapsed += (unsigned __int128)(e.tick - lastTick) * (smpte ? 1 : tempo);
        lastTick = e.tick;
        if (e.status == kTempo) {
            tempo = e.a;
            continue;
        }
        p.events.push_back({at, e.status, e.d1, e.d2, e.a, e.b});
    }
    p.length = framesAt(endTick);
    if (p.length > kMaxPieceFrames) return false;
    // A pass of a few samples, or one that crams thousands of events into
    // an instant, is no piece of music but a broken file: looping it would
    // send all its events again every few samples.  It plays once.
    if (p.length < kMinLoopFrames ||
        int64_t(p.events.size()) * kRate > kMaxEventsPerSecond * p.length)
        p.length = 0;
    return true;
}

// ---------------------------------------------------------------------------
// The mixer
// ---------------------------------------------------------------------------

void Send(fluid_synth_t *s, const Piece &p, const MidiEvent &e) {
    const int ch = e.status & 0x0F;
    switch (e.status & 0xF0) {
    case 0x80: fluid_synth_noteoff(s, ch, e.d1); break;
    case 0x90: fluid_synth_noteon(s, ch, e.d1, e.d2); break;   // velocity 0 is a note-off
    case 0xA0: fluid_synth_key_pressure(s, ch, e.d1, e.d2); break;
    case 0xB0: fluid_synth_cc(s, ch, e.d1, e.d2); break;
    case 0xC0: fluid_synth_program_change(s, ch, e.d1); break;
    case 0xD0: fluid_synth_channel_pressure(s, ch, e.d1); break;
    case 0xE0: fluid_synth_pitch_bend(s, ch, e.d1 | e.d2 << 7); break;
    case 0xF0:
        if (e.sysexLen > 0)
            fluid_synth_sysex(s, reinterpret_cast<const char *>(p.sysex.data() + e.sysex),
                              int(e.sysexLen), nullptr, nullptr, nullptr, 0);
        break;
    }
}

void MixEffects(float *acc, int n) {
    for (Effect &e : effects) {
        if (!e.used || !e.playing) continue;
        const int m = static_cast<int>(std::min<size_t>(e.frames - e.pos, size_t(n)));
        const int16_t *src = e.pcm.data() + e.pos * 2;
        if (e.gain > 0)
            for (int i = 0; i < 2 * m; ++i) acc[i] += src[i] * e.gain;
        e.pos += m;
        if (e.pos >= e.frames) e.playing = false;
    }
}

// Adds n sample frames of the piece to acc, sending its events on time and
// starting the next pass where this one ends.
void MixPiece(Piece &p, float *acc, int n) {
    if (!p.playing || !p.synth) return;
    if (p.fresh && p.dirty) {
        // Started again: cut what still sounds and set every channel back.
        fluid_synth_all_sounds_off(p.synth, -1);
        fluid_synth_system_reset(p.synth);
    }
    p.fresh = false;
    p.dirty = true;
    int done = 0;
    while (done < n) {
        while (p.next < p.events.size() && p.events[p.next].at <= p.pos)
            Send(p.synth, p, p.events[p.next++]);
        if (p.length > 0 && p.pos >= p.length) {
            p.pos = 0;
            p.next = 0;
            continue;
        }
        int64_t len = n - done;
        if (p.next < p.events.size()) len = std::min(len, p.events[p.next].at - p.pos);
        if (p.length > 0) len = std::min(len, p.length - p.pos);
        const int m = static_cast<int>(len);
        fluid_synth_write_float(p.synth, m, synthOut, 0, 2, synthOut, 1, 2);
        float *dst = acc + done * 2;
        for (int i = 0; i < m; ++i) {
            if (p.rampLeft > 0) {
                p.gain += p.step;
                if (--p.rampLeft == 0) p.gain = p.target;
            }
            if (p.gain > 0) {
                dst[2 * i] += synthOut[2 * i] * p.gain * 32768.0f;
                dst[2 * i + 1] += synthOut[2 * i + 1] * p.gain * 32768.0f;
            }
        }
        done += m;
        p.pos += m;
    }
}

void Mix(int16_t *out, int frames) {
    while (frames > 0) {
        const int n = std::min(frames, kChunk);
        std::fill(mixAcc, mixAcc + n * 2, 0.0f);
        MixEffects(mixAcc, n);
        for (Piece &p : pieces)
            if (p.used) MixPiece(p, mixAcc, n);
        for (int i = 0; i < n * 2; ++i) {
            const long v = std::lrint(mixAcc[i]);
            out[i] = static_cast<int16_t>(std::clamp(v, -32768L, 32767L));
        }
        out += n * 2;
        frames -= n;
    }
}

void SDLCALL DeviceCallback(void *, Uint8 *stream, int len) {
    Mix(reinterpret_cast<int16_t *>(stream), len / 4);
}

// ---------------------------------------------------------------------------
// The --audio-out file
// ---------------------------------------------------------------------------

void Put32(uint8_t *p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

void WavHeader(uint8_t h[44], uint64_t frames) {
    const uint32_t data = static_cast<uint32_t>(std::min<uint64_t>(frames * 4, 0xFFFFFFFFull - 36));
    std::memcpy(h, "RIFF\0\0\0\0WAVEfmt \x10\0\0\0\x01\0\x02\0", 24);
    Put32(h + 4, 36 + data);
    Put32(h + 24, kRate);
    Put32(h + 28, kRate * 4);
    std::memcpy(h + 32, "\x04\0\x10\0data", 8);
    Put32(h + 40, data);
}

// ---------------------------------------------------------------------------
// Device
// ---------------------------------------------------------------------------

SDL_AudioDeviceID OpenDevice() {
    SDL_AudioSpec want{}, have{};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kDeviceSamples;
    want.callback = DeviceCallback;
    return SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
}

void OpenOutput() {
    // On a machine without a sound card the ALSA library explains so at
    // length on standard error; our own line below says it once.
    std::fflush(stderr);
    const int savedErr = dup(2), devNull = open("/dev/null", O_WRONLY);
    if (savedErr >= 0 && devNull >= 0) dup2(devNull, 2);
    audioViaSubsystem = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (audioViaSubsystem) device = OpenDevice();
    std::fflush(stderr);
    if (savedErr >= 0 && devNull >= 0) dup2(savedErr, 2);
    if (savedErr >= 0) close(savedErr);
    if (devNull >= 0) close(devNull);
    if (!device) {
        // No sound card (or no sound server): run the same mixer on SDL's
        // dummy driver, which consumes the sound without playing it.
        std::fprintf(stderr, "velmora: no audio device (%s); running without sound\n",
                     SDL_GetError());
        if (audioViaSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        SDL_AudioQuit();
        audioViaSubsystem = false;
        if (SDL_AudioInit("dummy") == 0) device = OpenDevice();
    }
    if (device) SDL_PauseAudioDevice(device, 0);
}

void CloseOutput() {
    if (device) SDL_CloseAudioDevice(device);
    device = 0;
    if (audioViaSubsystem)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    else
        SDL_AudioQuit();
    audioViaSubsystem = false;
}

// ---------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------

// Decodes a WAV and, when keep, converts it to the output format.
bool DecodeWav(const std::vector<uint8_t> &bytes, bool keep, Effect &e) {
    if (bytes.empty()) return false;
    SDL_RWops *rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return false;
    SDL_AudioSpec wavFormat{};
    Uint8 *buf = nullptr;
    Uint32 len = 0;
    if (!SDL_LoadWAV_RW(rw, 1, &wavFormat, &buf, &len)) return false;
    SDL_AudioCVT cvt{};
    bool ok = SDL_BuildAudioCVT(&cvt, wavFormat.format, wavFormat.channels, wavFormat.freq, AUDIO_S16SYS, 2,
                                kRate) >= 0;
    const size_t frameBytes = SDL_AUDIO_BITSIZE(wavFormat.format) / 8 * wavFormat.channels;
    len -= frameBytes ? len % frameBytes : 0;
    if (ok && keep && len > 0) {
        const size_t room = size_t(len) * size_t(cvt.len_mult);
        ok = room <= (size_t(1) << 30);
        if (ok) {
            e.pcm.assign((room + 1) / 2 + 2, 0);
            std::memcpy(e.pcm.data(), buf, len);
            cvt.buf = reinterpret_cast<Uint8 *>(e.pcm.data());
            cvt.len = static_cast<int>(len);
            ok = SDL_ConvertAudio(&cvt) == 0;
            const size_t out = cvt.needed ? size_t(cvt.len_cvt) : size_t(len);
            e.frames = out / 4;
            e.pcm.resize(e.frames * 2);
            e.pcm.shrink_to_fit();
        }
    }
    SDL_FreeWAV(buf);
    if (!ok) {
        e.pcm.clear();
        e.frames = 0;
    }
    return ok;
}

int FreeSlot(bool (*used)(int)) {
    for (int i = 0; i < kSlots; ++i)
        if (!used(i)) return i;
    return -1;
}

bool ValidEffect(int32_t h) { return h >= 0 && h < kSlots && effects[h].used; }
bool ValidPiece(int32_t h) { return h >= 0 && h < kSlots && pieces[h].used; }

// 0..100 percent to -100..0 dB: (100 - v)^2 hundredths of a decibel.
float MusicGain(float v) {
    if (!(v > 0)) return 0.0f;   // also NaN
    v = std::min(v, 100.0f);
    if (v >= 100.0f) return 1.0f;
    const double db = -(100.0 - v) * (100.0 - v) / 100.0;
    return static_cast<float>(std::pow(10.0, db / 20.0));
}

}  // namespace

// ---------------------------------------------------------------------------
// Start and end
// ---------------------------------------------------------------------------

void A_Init(bool headless) {
    if (inited) A_Shutdown();
    inited = true;
    headlessMode = headless;
    outFrames = 0;
    SDL_SetHint(SDL_HINT_WAVE_TRUNCATION, "strict");   // a cut-off WAV is refused
    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
    fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
    fluid_set_log_function(FLUID_DBG, nullptr, nullptr);

    if (headless && !g_opt.audioOut.empty()) {
        outFile = std::fopen(g_opt.audioOut.c_str(), "wb");
        if (outFile) {
            uint8_t h[44];
            WavHeader(h, 0);
            std::fwrite(h, 1, sizeof h, outFile);
        } else {
            std::fprintf(stderr, "velmora: cannot write %s\n", g_opt.audioOut.c_str());
        }
    }
    // Headless without a file nothing is ever heard: pieces are only parsed.
    synthsWanted = !headless || outFile;

    soundfont = FindSoundfont();
    if (soundfont.empty())
        std::fprintf(stderr, "velmora: no soundfont found, so no music; install the package "
                             "timgm6mb-soundfont or set VELMORA_SOUNDFONT to a .sf2 file\n");
    if (!soundfont.empty() && synthsWanted) {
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
    }
    if (!headless) OpenOutput();
    if (settings) {
        if (headless)
            preload = std::thread([] { KeepOrDelete(MakeSynth()); });
        else
            loader = std::thread(LoaderThread);
    }
}

void A_Shutdown() {
    if (!inited) return;
    if (device || !headlessMode) CloseOutput();
    if (loader.joinable()) {
        {
            std::lock_guard<std::mutex> g(jobMutex);
            loaderQuit = true;
        }
        jobCv.notify_all();
        loader.join();
    }
    JoinPreload();
    for (const Job &j : jobs)
        if (j.dispose) delete_fluid_synth(j.dispose);
    jobs.clear();
    for (Piece &p : pieces) {
        if (p.synth) delete_fluid_synth(p.synth);
        p = Piece{};
    }
    if (spare) delete_fluid_synth(spare);
    spare = nullptr;
    if (settings) delete_fluid_settings(settings);
    settings = nullptr;
    for (Effect &e : effects) e = Effect{};
    if (outFile) {
        uint8_t h[44];
        WavHeader(h, outFrames);
        std::fseek(outFile, 0, SEEK_SET);
        std::fwrite(h, 1, sizeof h, outFile);
        std::fclose(outFile);
        outFile = nullptr;
    }
    soundfont.clear();
    synthsWanted = false;
    inited = false;
}

void A_HeadlessFrame() {
    if (!outFile) return;
    JoinPreload();
    static int16_t block[kFrameBlock * 2];
    Mix(block, kFrameBlock);
    std::fwrite(block, sizeof block, 1, outFile);
    outFrames += kFrameBlock;
}

// ---------------------------------------------------------------------------
// Effects
// ---------------------------------------------------------------------------

int32_t LunaSound::CreateFromFile(const char *path, int flags) {
    (void)flags;
    int32_t h = -1;
    std::vector<uint8_t> bytes;
    Effect loaded;
    if (path && ReadResource(path, bytes) && DecodeWav(bytes, device || outFile, loaded)) {
        Lock();
        h = FreeSlot([](int i) { return effects[i].used; });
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

void PlaySoundEffect(int32_t handle, int a, int b) {
    (void)a;
    (void)b;
    if (TraceOn()) TraceCall("[\"se_play\"," + std::to_string(handle) + "]");
    if (!ValidEffect(handle)) return;
    Lock();
    effects[handle].pos = 0;   // again while it sounds: from the start
    effects[handle].playing = effects[handle].frames > 0;
    Unlock();
}

// ---------------------------------------------------------------------------
// Music
// ---------------------------------------------------------------------------

int32_t LunaMusic::CreateFromMidi(const char *path, int flags) {
    (void)flags;
    int32_t h = -1;
    std::vector<uint8_t> bytes;
    Piece loaded;
    if (!inited && soundfont.empty()) soundfont = FindSoundfont();   // parsed, never heard
    if (!soundfont.empty() && path && ReadResource(path, bytes) &&
        ParseMidi(bytes, loaded)) {
        Lock();
        h = FreeSlot([](int i) { return pieces[i].used; });
        if (h >= 0) {
            loaded.used = true;
            loaded.gen = pieces[h].gen + 1;
            pieces[h] = std::move(loaded);
        }
        const uint32_t gen = h >= 0 ? pieces[h].gen : 0;
        Unlock();
        if (h >= 0 && inited && synthsWanted) {
            if (headlessMode) {
                // Runs that write sound wait, so that they come out the same.
                JoinPreload();
                Deliver(h, gen, TakeSynth());
            } else {
                PostJob({h, gen, nullptr});
            }
        }
    }
    if (TraceOn()) TraceCall("[\"bgm_load\"," + JsonString(path) + "," + std::to_string(h) + "]");
    return h;
}

void LunaMusic::Release(int32_t handle) {
    if (TraceOn()) TraceCall("[\"bgm_release\"," + std::to_string(handle) + "]");
    if (!ValidPiece(handle)) return;
    Piece gone;
    Lock();
    std::swap(gone, pieces[handle]);
    pieces[handle].gen = gone.gen + 1;   // a synth still on its way is sent back
    Unlock();
    if (!gone.synth) return;
    if (loader.joinable())
        PostJob({handle, 0, gone.synth});   // deleting takes a while: not here
    else
        delete_fluid_synth(gone.synth);
}

void PlayMusic(int32_t handle) {
    if (TraceOn()) TraceCall("[\"bgm_play\"," + std::to_string(handle) + "]");
    if (!ValidPiece(handle)) return;
    Lock();
    Piece &p = pieces[handle];
    p.playing = true;
    p.fresh = true;
    p.pos = 0;
    p.next = 0;
    Unlock();
}

void SetMusicVolume(int32_t handle, float percent) {
    if (TraceOn())
        TraceCall("[\"bgm_volume\"," + std::to_string(handle) + "," + JsonFloat(percent) + "]");
    if (!ValidPiece(handle)) return;
    const float target = MusicGain(percent);
    Lock();
    Piece &p = pieces[handle];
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
}
