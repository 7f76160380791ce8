// snd_slots.h -- what the desktop's sound (audio.cpp) and the browser's
// (web_audio.cpp) share: the handle tables' lookups and the music's volume
// law.  No SDL, no FluidSynth.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace snd {

// The lowest slot of the table that is not in use, or -1.
template <typename Slot, size_t N>
int FreeSlot(const Slot (&slots)[N]) {
    for (size_t i = 0; i < N; ++i)
        if (!slots[i].used) return int(i);
    return -1;
}

// A handle that names a slot in use.
template <typename Slot, size_t N>
bool ValidSlot(const Slot (&slots)[N], int32_t h) {
    return h >= 0 && size_t(h) < N && slots[h].used;
}

// 0..100 percent to -100..0 dB: (100 - v)^2 hundredths of a decibel, 0
// (or NaN) exact silence.
inline float MusicGain(float v) {
    if (!(v > 0)) return 0.0f;
    v = std::min(v, 100.0f);
    if (v >= 100.0f) return 1.0f;
    const double db = -(100.0 - v) * (100.0 - v) / 100.0;
    return static_cast<float>(std::pow(10.0, db / 20.0));
}

}  // namespace snd
