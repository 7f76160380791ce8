// snd_mem.cpp -- sound effects: WAV files decoded by SDL and converted once
// to the output format (44100 Hz, 16-bit, stereo).
#include "snd_local.h"

#include <SDL.h>

#include <cstring>

namespace snd {

// With keep false this only tests that the WAV loads and can be converted; e's samples and frame
// count stay as they were unless conversion setup fails, which clears them.
bool DecodeWav(const std::vector<uint8_t> &bytes, bool keep, Effect &e) {
    if (bytes.empty()) return false;
    SDL_RWops *rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return false;
    SDL_AudioSpec wavFormat{};
    Uint8 *buf = nullptr;
    Uint32 len = 0;
    // The 1 makes SDL close rw, even when loading fails.
    if (!SDL_LoadWAV_RW(rw, 1, &wavFormat, &buf, &len)) return false;
    SDL_AudioCVT cvt{};
    bool ok = SDL_BuildAudioCVT(&cvt, wavFormat.format, wavFormat.channels, wavFormat.freq, AUDIO_S16SYS, 2,
                                kRate) >= 0;
    const size_t frameBytes = SDL_AUDIO_BITSIZE(wavFormat.format) / 8 * wavFormat.channels;
    // Drops a trailing partial frame: 10 bytes of 16-bit stereo become 8.
    len -= frameBytes ? len % frameBytes : 0;
    if (ok && keep && len > 0) {
        const size_t room = size_t(len) * size_t(cvt.len_mult);
        // The 1 GiB cap also keeps len within int for cvt.len.
        ok = room <= (size_t(1) << 30);
        if (ok) {
            // SDL converts in place, so the buffer needs len * len_mult bytes, not just len.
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
