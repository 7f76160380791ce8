// web_audio.cpp -- sound effects and music for the browser and Node builds.
//
// Effects are WAV files read here and mixed by the game's own mixer at
// 44100 Hz, 16-bit stereo: one game frame (735 sample frames) at a time,
// written to the --audio-out file under Node, or handed to the page's
// AudioWorklet in the browser.  Music needs a synthesiser that the web build
// does not have: the page plays both pieces rendered ahead of time by the
// desktop build, and is told here which piece plays and how loud.  Under
// Node the pieces are only parsed, so the handles are those of the desktop.
#include "internal.h"
#include "outfile.h"
#include "snd_midi.h"
#include "snd_slots.h"
#include "web/web.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kRate = 44100;
constexpr int kSlots = 64;
constexpr int kFrameBlock = 735;   // sample frames per game frame at 60 fps

struct Effect {
    bool used = false;
    std::vector<int16_t> pcm;   // stereo, interleaved, 44100 Hz
    size_t frames = 0;
    float gain = 1.0f;
    bool playing = false;
    size_t pos = 0;
    std::string arriving;   // the file, while the page still fetches it
};

struct Piece {
    bool used = false;
    std::string name;   // the file's name without folder and extension
};

Effect effects[kSlots];
Piece pieces[kSlots];
bool inited = false;
bool toPage = false;     // a page with an audio output is listening
OutputFile *outFile = nullptr;   // the --audio-out file, opened at start-up
uint64_t outFrames = 0;

uint32_t Le(const uint8_t *p, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

// A RIFF WAVE file of 8- or 16-bit PCM, mono or stereo, any rate; the
// samples come out as 44100 Hz 16-bit stereo.  A data chunk longer than the
// file is refused, as a cut-off file is on the desktop.
bool DecodeWav(const std::vector<uint8_t> &b, bool keep, Effect &e) {
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) || std::memcmp(b.data() + 8, "WAVE", 4)) return false;
    uint32_t format = 0, channels = 0, rate = 0, bits = 0;
    const uint8_t *data = nullptr;
    size_t dataLen = 0;
    size_t p = 12;
    while (p + 8 <= b.size()) {
        const uint32_t len = Le(&b[p + 4], 4);
        const uint8_t *body = &b[p + 8];
        const size_t left = b.size() - p - 8;
        if (!std::memcmp(&b[p], "fmt ", 4)) {
            if (len < 16 || left < 16) return false;
            format = Le(body, 2), channels = Le(body + 2, 2), rate = Le(body + 4, 4), bits = Le(body + 14, 2);
        } else if (!std::memcmp(&b[p], "data", 4)) {
            if (len > left) return false;
            data = body;
            dataLen = len;
            break;
        }
        if (len > left) return false;
        p += 8 + size_t(len) + (len & 1);
    }
    if (!data || format != 1 || (bits != 8 && bits != 16) || channels < 1 || channels > 2 || rate == 0 ||
        rate > 384000)
        return false;
    const size_t frameBytes = bits / 8 * channels;
    const size_t in = dataLen / frameBytes;
    if (!keep || in == 0) return true;
    auto sample = [&](size_t f, uint32_t c) -> int {
        const uint8_t *s = data + f * frameBytes + c * (bits / 8);
        return bits == 8 ? (int(s[0]) - 128) << 8 : int16_t(Le(s, 2));
    };
    const size_t out = rate == kRate ? in : size_t(uint64_t(in) * kRate / rate);
    if (out == 0 || out > (size_t(1) << 28)) return false;
    e.pcm.resize(out * 2);
    for (size_t i = 0; i < out; ++i) {
        // Linear steps between the file's samples at any other rate.
        const double at = rate == kRate ? double(i) : double(i) * rate / kRate;
        const size_t f0 = std::min(size_t(at), in - 1), f1 = std::min(f0 + 1, in - 1);
        const double t = at - double(f0);
        for (uint32_t c = 0; c < 2; ++c) {
            const uint32_t src = channels == 2 ? c : 0;
            e.pcm[i * 2 + c] = int16_t(std::lrint(sample(f0, src) * (1 - t) + sample(f1, src) * t));
        }
    }
    e.frames = out;
    return true;
}

bool ValidEffect(int32_t h) { return snd::ValidSlot(effects, h); }
bool ValidPiece(int32_t h) { return snd::ValidSlot(pieces, h); }

void Mix(int16_t *out, int frames) {
    static float acc[kFrameBlock * 2];
    std::fill(acc, acc + frames * 2, 0.0f);
    for (Effect &e : effects) {
        if (!e.used || !e.playing) continue;
        const int m = static_cast<int>(std::min<size_t>(e.frames - e.pos, size_t(frames)));
        const int16_t *src = e.pcm.data() + e.pos * 2;
        if (e.gain > 0)
            for (int i = 0; i < 2 * m; ++i) acc[i] += src[i] * e.gain;
        e.pos += m;
        if (e.pos >= e.frames) e.playing = false;
    }
    for (int i = 0; i < frames * 2; ++i)
        out[i] = static_cast<int16_t>(std::clamp(std::lrint(acc[i]), -32768L, 32767L));
}

void Put32(uint8_t *p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void WavHeader(uint8_t h[44], uint64_t frames) {
    const uint32_t bytes = static_cast<uint32_t>(std::min<uint64_t>(frames * 4, 0xFFFFFFFFull - 36));
    std::memcpy(h, "RIFF\0\0\0\0WAVEfmt \x10\0\0\0\x01\0\x02\0", 24);
    Put32(h + 4, 36 + bytes);
    Put32(h + 24, kRate);
    Put32(h + 28, kRate * 4);
    h[32] = 4, h[33] = 0, h[34] = 16, h[35] = 0;
    std::memcpy(h + 36, "data", 4);
    Put32(h + 40, bytes);
}

// What the page hears of the music (nothing outside a page).
void TellPage(const char *what, int32_t handle, const std::string &name, float value) {
    if (!toPage) return;
    EM_ASM({ if (Module.velmoraPage) Module.velmoraPage.music(UTF8ToString($0), $1, UTF8ToString($2), $3); },
           what, handle, name.c_str(), value);
}

}  // namespace

// ---------------------------------------------------------------------------
// Start and end
// ---------------------------------------------------------------------------

// The page's sound has no device to wait for, and no library to load.
void A_OpenDevice() {}
void SoundLibraryAhead() {}

void A_Init(bool headless, bool) {
    if (inited) A_Shutdown();
    inited = true;
    outFrames = 0;
    toPage = !headless && EM_ASM_INT({ return Module.velmoraPage ? 1 : 0; });
    if (headless && !g_opt.audioOut.empty()) {
        std::string err;
        if (g_audioOutput.file || OutputOpen(g_audioOutput, g_opt.audioOut, err)) {
            outFile = &g_audioOutput;
            uint8_t h[44];
            WavHeader(h, 0);
            OutputWrite(*outFile, h, sizeof h);
        } else {
            std::fprintf(stderr, "velmora: cannot write %s\n", err.c_str());
        }
    }
}

void A_Shutdown() {
    if (!inited) return;
    for (Effect &e : effects) e = Effect{};
    for (int i = 0; i < kSlots; ++i)
        if (pieces[i].used) TellPage("release", i, pieces[i].name, 0);
    for (Piece &p : pieces) p = Piece{};
    if (outFile) {
        uint8_t h[44];
        WavHeader(h, outFrames);
        OutputRewriteStart(*outFile, h, sizeof h);
        OutputClose(*outFile);
        outFile = nullptr;
    }
    toPage = false;
    inited = false;
}

void A_HeadlessFrame() {
    if (!outFile) return;
    static int16_t block[kFrameBlock * 2];
    Mix(block, kFrameBlock);
    OutputWrite(*outFile, block, sizeof block);
    outFrames += kFrameBlock;
}

// Effects whose files were still on their way when the game loaded them
// keep their handles and sound from the first play after they are in.
static void FillArrivedEffects() {
    for (Effect &e : effects) {
        if (!e.used || e.arriving.empty() || PageFilePending(e.arriving.c_str())) continue;
        std::vector<uint8_t> bytes;
        Effect loaded;
        if (ReadResource(e.arriving.c_str(), bytes) && DecodeWav(bytes, true, loaded)) {
            e.pcm = std::move(loaded.pcm);
            e.frames = loaded.frames;
        }
        e.arriving.clear();
    }
}

void A_PageFrame() {
    if (!toPage) return;
    FillArrivedEffects();
    static int16_t block[kFrameBlock * 2];
    Mix(block, kFrameBlock);
    EM_ASM({ Module.velmoraPage.audio($0, $1); }, block, kFrameBlock);
}

// ---------------------------------------------------------------------------
// Effects
// ---------------------------------------------------------------------------

int32_t LunaSound::CreateFromFile(const char *path, int) {
    int32_t h = -1;
    std::vector<uint8_t> bytes;
    Effect loaded;
    if (toPage && PageFilePending(path)) {
        // Heard once its file is in (the page's data comes while the title shows).
        h = snd::FreeSlot(effects);
        if (h >= 0) {
            effects[h] = Effect{};
            effects[h].used = true;
            effects[h].arriving = path;
        }
    } else if (path && ReadResource(path, bytes) && DecodeWav(bytes, toPage || outFile, loaded)) {
        h = snd::FreeSlot(effects);
        if (h >= 0) {
            loaded.used = true;
            effects[h] = std::move(loaded);
        }
    }
    if (TraceOn()) TraceCall("[\"se_load\"," + JsonString(path) + "," + std::to_string(h) + "]");
    return h;
}

void LunaSound::Release(int32_t handle) {
    if (TraceOn()) TraceCall("[\"se_release\"," + std::to_string(handle) + "]");
    if (ValidEffect(handle)) effects[handle] = Effect{};
}

void SetSoundVolume(int32_t handle, float percent) {
    if (TraceOn())
        TraceCall("[\"se_volume\"," + std::to_string(handle) + "," + JsonFloat(percent) + "]");
    if (ValidEffect(handle)) effects[handle].gain = percent > 0 ? std::min(percent, 100.0f) / 100.0f : 0.0f;
}

void PlaySoundEffect(int32_t handle, int, int) {
    if (TraceOn()) TraceCall("[\"se_play\"," + std::to_string(handle) + "]");
    if (!ValidEffect(handle)) return;
    effects[handle].pos = 0;   // again while it sounds: from the start
    effects[handle].playing = effects[handle].frames > 0;
}

// ---------------------------------------------------------------------------
// Music
// ---------------------------------------------------------------------------

int32_t LunaMusic::CreateFromMidi(const char *path, int) {
    int32_t h = -1;
    std::vector<uint8_t> bytes;
    MidiSong song;   // parsed as on the desktop, so a piece it refuses is refused here
    if (path && ReadResource(path, bytes) && MidiParse(bytes.data(), bytes.size(), song) == kMidiOk) {
        h = snd::FreeSlot(pieces);
        if (h >= 0) {
            std::string name = path;
            name = name.substr(name.find_last_of("\\/") + 1);
            name = name.substr(0, name.find('.'));
            pieces[h] = {true, name};
            TellPage("load", h, name, 0);
        }
    }
    if (TraceOn()) TraceCall("[\"bgm_load\"," + JsonString(path) + "," + std::to_string(h) + "]");
    return h;
}

void LunaMusic::Release(int32_t handle) {
    if (TraceOn()) TraceCall("[\"bgm_release\"," + std::to_string(handle) + "]");
    if (!ValidPiece(handle)) return;
    TellPage("release", handle, pieces[handle].name, 0);
    pieces[handle] = Piece{};
}

void PlayMusic(int32_t handle) {
    if (TraceOn()) TraceCall("[\"bgm_play\"," + std::to_string(handle) + "]");
    if (ValidPiece(handle)) TellPage("play", handle, pieces[handle].name, 0);
}

void SetMusicVolume(int32_t handle, float percent) {
    if (TraceOn())
        TraceCall("[\"bgm_volume\"," + std::to_string(handle) + "," + JsonFloat(percent) + "]");
    if (ValidPiece(handle)) TellPage("volume", handle, pieces[handle].name, snd::MusicGain(percent));
}
