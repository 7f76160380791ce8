// snd_wav.cpp -- sound effects: WAV files decoded and converted once to the
// output format (44100 Hz, 16-bit, stereo), the same in every build.
//
// A 16-bit stereo file at 44100 Hz is taken as it is.  Any other goes
// through floats: each sample to -1..1 (8-bit (x - 128) / 128, 16-bit
// x / 32768, 24- and 32-bit the top 24 bits over 8388607), a mono channel
// to both sides, another rate stepped linearly between the file's samples,
// and back to 16 bits with the clamped value times 32767, rounded to the
// nearest, except the last (2 x frames) mod 8 samples, which are cut
// towards zero and take -1 to -32768.  The game's own effects (16-bit mono
// at 44100 Hz) come out of that rule, and the mixes it writes depend on it
// to the bit.
#include "snd_local.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace snd {

namespace {

// No effect of a game is sampled below this or lasts longer than that; a
// file that claims either would cost far more than its size once converted
// (4 KB at 1 Hz become 900 MB at 44100 Hz).
constexpr uint32_t kMinRate = 4000;
constexpr uint64_t kMaxFrames = uint64_t(kRate) * 60;

uint32_t Le(const uint8_t *p, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

enum Encoding { ENC_NONE, ENC_PCM, ENC_FLOAT };

struct WavFormat {
    Encoding encoding = ENC_NONE;
    uint32_t channels = 0, rate = 0, bits = 0;
};

// The fmt chunk's body (len bytes): plain PCM, IEEE float, or either under
// the extensible header.
WavFormat ReadFormat(const uint8_t *body, uint32_t len) {
    WavFormat f;
    uint32_t tag = Le(body, 2);
    if (tag == 0xFFFE) {
        if (len < 40) return f;
        tag = Le(body + 24, 2);   // the sub-format's first two bytes
    }
    f.channels = Le(body + 2, 2);
    f.rate = Le(body + 4, 4);
    f.bits = Le(body + 14, 2);
    if (tag == 1 && (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32))
        f.encoding = ENC_PCM;
    else if (tag == 3 && f.bits == 32)
        f.encoding = ENC_FLOAT;
    if (f.channels < 1 || f.channels > 2) f.encoding = ENC_NONE;
    return f;
}

// Sample c of frame i as a float of -1..1 (or a little beyond for float files).
float SampleAt(const WavFormat &f, const uint8_t *data, size_t i, uint32_t c) {
    const uint32_t bytes = f.bits / 8;
    const uint8_t *s = data + (i * f.channels + c) * bytes;
    if (f.encoding == ENC_FLOAT) {
        float v;
        std::memcpy(&v, s, 4);
        return std::isnan(v) ? 0.0f : v;
    }
    switch (f.bits) {
    case 8: return float(s[0]) * (1.0f / 128.0f) - 1.0f;
    case 16: return float(int16_t(Le(s, 2))) * (1.0f / 32768.0f);
    case 24: return float(int32_t(Le(s, 3) << 8) >> 8) * (1.0f / 8388607.0f);
    default: return float(int32_t(Le(s, 4)) >> 8) * (1.0f / 8388607.0f);
    }
}

int16_t Rounded(float v) { return int16_t(std::lrint(std::min(std::max(v, -1.0f), 1.0f) * 32767.0f)); }

int16_t Cut(float v) {
    if (v >= 1.0f) return 32767;
    if (v <= -1.0f) return -32768;
    return int16_t(v * 32767.0f);
}

// frames stereo output frames of the file's samples.
void Convert(const WavFormat &f, const uint8_t *data, size_t in, size_t frames, std::vector<int16_t> &pcm) {
    pcm.assign(frames * 2, 0);
    const bool sameRate = f.rate == uint32_t(kRate);
    const size_t rounded = frames * 2 / 8 * 8;
    for (size_t i = 0; i < frames; ++i) {
        float side[2];
        for (uint32_t c = 0; c < 2; ++c) {
            const uint32_t src = f.channels == 2 ? c : 0;
            if (sameRate) {
                side[c] = SampleAt(f, data, i, src);
                continue;
            }
            const double at = double(i) * f.rate / kRate;
            const size_t f0 = std::min(size_t(at), in - 1), f1 = std::min(f0 + 1, in - 1);
            const float t = float(at - double(f0));
            side[c] = SampleAt(f, data, f0, src) * (1.0f - t) + SampleAt(f, data, f1, src) * t;
        }
        for (uint32_t c = 0; c < 2; ++c) {
            const size_t k = i * 2 + c;
            pcm[k] = k < rounded ? Rounded(side[c]) : Cut(side[c]);
        }
    }
}

}  // namespace

bool DecodeWav(const std::vector<uint8_t> &b, bool keep, Effect &e, const char *name) {
    e.pcm.clear();
    e.frames = 0;
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) || std::memcmp(b.data() + 8, "WAVE", 4)) return false;
    WavFormat f;
    bool haveFormat = false;
    const uint8_t *data = nullptr;
    size_t dataLen = 0;
    for (size_t p = 12; p + 8 <= b.size();) {
        const uint32_t len = Le(&b[p + 4], 4);
        const uint8_t *body = &b[p + 8];
        const size_t left = b.size() - p - 8;
        // A chunk that runs past the end is a cut-off file: refused.
        if (len > left) return false;
        if (!std::memcmp(&b[p], "fmt ", 4)) {
            if (len < 16) return false;
            f = ReadFormat(body, len);
            haveFormat = true;
        } else if (!std::memcmp(&b[p], "data", 4)) {
            data = body;
            dataLen = len;
            if (haveFormat) break;
        }
        p += 8 + size_t(len) + (len & 1);
    }
    if (!haveFormat || !data || f.encoding == ENC_NONE || f.rate == 0) return false;
    if (f.rate < kMinRate) {
        std::fprintf(stderr, "velmora: %s: sound refused: sampled at %u Hz\n", name, f.rate);
        return false;
    }
    const size_t frameBytes = f.bits / 8 * f.channels;
    const size_t in = dataLen / frameBytes;
    const uint64_t frames = f.rate == uint32_t(kRate) ? in : uint64_t(in) * kRate / f.rate;
    if (frames > kMaxFrames) {
        std::fprintf(stderr, "velmora: %s: sound refused: longer than 60 seconds\n", name);
        return false;
    }
    if (!keep || frames == 0) return true;
    if (f.encoding == ENC_PCM && f.bits == 16 && f.channels == 2 && f.rate == uint32_t(kRate)) {
        e.pcm.resize(in * 2);
        for (size_t i = 0; i < in * 2; ++i) e.pcm[i] = int16_t(Le(data + 2 * i, 2));
    } else {
        Convert(f, data, in, size_t(frames), e.pcm);
    }
    e.frames = size_t(frames);
    return true;
}

}  // namespace snd
