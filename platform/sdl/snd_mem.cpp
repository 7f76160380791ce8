// snd_mem.cpp -- sound effects: WAV files decoded by SDL and converted once
// to the output format (44100 Hz, 16-bit, stereo).
#include "snd_local.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

namespace snd {

namespace {

// No effect of a game is sampled below this or lasts longer than that; a
// file that claims either would cost far more than its size once converted
// (4 KB at 1 Hz become 900 MB at 44100 Hz).
constexpr int kMinRate = 4000;
constexpr uint64_t kMaxFrames = uint64_t(kRate) * 60;

}  // namespace

bool DecodeWav(const std::vector<uint8_t> &bytes, bool keep, Effect &e, const char *name) {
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
    // Checked whether or not the samples are kept, so that a load gives the
    // same handle in every kind of run.
    if (ok && wavFormat.freq < kMinRate) {
        std::fprintf(stderr, "velmora: %s: sound refused: sampled at %d Hz\n", name, wavFormat.freq);
        ok = false;
    } else if (ok && frameBytes &&
               uint64_t(len / frameBytes) * kRate / uint64_t(wavFormat.freq) > kMaxFrames) {
        std::fprintf(stderr, "velmora: %s: sound refused: longer than 60 seconds\n", name);
        ok = false;
    }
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

}  // namespace snd
