// snd_mix.cpp -- the mixer: every playing effect and piece of music summed
// into 44100 Hz 16-bit stereo.
//
// Music events are scheduled in sample frames rather than by the wall clock,
// which makes the loop exact: each event goes out just before the sample it
// is stamped with is rendered (to the synth's 64-frame block), and the events
// of the next pass go out in the very block in which the last pass ends,
// with nothing reset in between.
#include "snd_fluid.h"
#include "snd_local.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>

namespace snd {
namespace {

constexpr int kChunk = 1024;         // the mixer works in pieces of this size
// A piece held at volume 0 this long (1 s) is moved on in time instead of
// rendered, as when nobody hears: a fade that touches 0 on its way, or a
// slider dragged across it, keeps every note.
constexpr int64_t kSilentHold = kRate;

// Scratch of the mixer (touched by the mixer only).
float mixAcc[kChunk * 2];
float synthOut[kChunk * 2];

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

// The piece moved on unheard: its synth gets the state of its channels
// at this point (instruments, controllers, bends, SysEx) before it renders
// on from there.  Notes that began unheard stay unheard; the next ones play.
void Chase(Piece &p) {
    for (size_t i = 0; i < p.next && i < p.song.events.size(); ++i) {
        const MidiEvent &e = p.song.events[i];
        const uint8_t kind = e.status & 0xF0;
        if (kind != 0x80 && kind != 0x90 && kind != 0xA0) FluidSend(p.synth, p.song, e);
    }
}

// Moves a piece on by frames sample frames unrendered: its position and its
// next event as if it had played, looping as it would.  Its synth is set up
// again from there before it next renders (Chase).
void AdvancePiece(Piece &p, int64_t frames) {
    const std::vector<MidiEvent> &events = p.song.events;
    const int64_t length = p.song.length;
    p.pos += frames;
    if (length > 0) p.pos %= length;
    // Where the pass wrapped, the events from the start count again.
    p.next = size_t(std::lower_bound(events.begin(), events.end(), p.pos,
                                     [](const MidiEvent &e, int64_t at) { return e.at < at; }) -
                    events.begin());
    if (p.rampLeft > 0) {
        p.gain = p.target;
        p.rampLeft = 0;
    }
    p.fresh = false;
    p.chase = true;
}

// Adds n sample frames of the piece to acc, sending its events on time and
// starting the next pass where this one ends.
void MixPiece(Piece &p, float *acc, int n) {
    if (!p.playing || !p.synth) return;
    // At volume 0 nothing of the piece reaches the mix; held there, it
    // costs no synthesis either.
    if (p.gain == 0.0f && p.rampLeft == 0) {
        if (p.silentFor >= kSilentHold) return AdvancePiece(p, n);
        p.silentFor += n;
    } else {
        p.silentFor = 0;
    }
    if ((p.fresh || p.chase) && p.dirty) {
        // Started again: set every channel back and cut what still sounds,
        // in that order (a reset alone lets notes ring on; made after the
        // cut, it brings them back).
        fluid_synth_system_reset(p.synth);
        fluid_synth_all_sounds_off(p.synth, -1);
        FluidSetUp(p.synth);
    }
    if (p.chase) Chase(p);
    p.chase = false;
    p.fresh = false;
    p.dirty = true;
    const std::vector<MidiEvent> &events = p.song.events;
    const int64_t length = p.song.length;
    int done = 0;
    while (done < n) {
        while (p.next < events.size() && events[p.next].at <= p.pos)
            FluidSend(p.synth, p.song, events[p.next++]);
        if (length > 0 && p.pos >= length) {
            p.pos = 0;
            p.next = 0;
            continue;
        }
        int64_t len = n - done;
        if (p.next < events.size()) len = std::min(len, events[p.next].at - p.pos);
        if (length > 0) len = std::min(len, length - p.pos);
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

}  // namespace

void Advance(int64_t frames) {
    if (frames <= 0) return;
    for (Effect &e : effects) {
        if (!e.used || !e.playing) continue;
        if (uint64_t(frames) >= e.frames - e.pos) {
            e.pos = e.frames;
            e.playing = false;
        } else {
            e.pos += size_t(frames);
        }
    }
    for (Piece &p : pieces)
        if (p.used && p.playing) AdvancePiece(p, frames);
}

// The limiter at the end of the mix: a sample up to the knee (-3 dBFS) is
// only rounded; above it the excess is bent along tanh towards a ceiling a
// little under full scale, with the slope of the curve continuous at the
// knee.  No look-ahead, no state: each sample alone, so the mix keeps its
// grid of 735 samples a game frame and a quiet passage is bit for bit what
// it was.  Where effects land on loud music the peaks are rounded off
// instead of clipped.
int16_t Limit(float x) {
    constexpr float kKnee = 23197.0f;      // 32768 * 10^(-3/20)
    constexpr float kCeiling = 32000.0f;   // -0.2 dBFS
    const float a = std::fabs(x);
    if (!(a > kKnee)) return static_cast<int16_t>(std::lrint(x));   // also NaN: 0
    const float room = kCeiling - kKnee;
    const float bent = kKnee + room * std::tanh((a - kKnee) / room);
    const long v = std::lrint(std::min(bent, kCeiling));
    return static_cast<int16_t>(x < 0 ? -v : v);
}

void Mix(int16_t *out, int frames) {
    while (frames > 0) {
        const int n = std::min(frames, kChunk);
        std::fill(mixAcc, mixAcc + n * 2, 0.0f);
        MixEffects(mixAcc, n);
        for (Piece &p : pieces)
            if (p.used) MixPiece(p, mixAcc, n);
        for (int i = 0; i < n * 2; ++i) out[i] = Limit(mixAcc[i]);
        out += n * 2;
        frames -= n;
    }
}

}  // namespace snd
