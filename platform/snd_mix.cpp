// snd_mix.cpp -- the mixer: every playing effect and piece of music summed
// into 44100 Hz 16-bit stereo.
//
// Music events are scheduled in sample frames rather than by the wall clock,
// which makes the loop exact: each event goes out just before the sample it
// is stamped with is rendered (to the synth's 64-frame block), and the events
// of the next pass go out in the very block in which the last pass ends,
// with nothing reset in between.
#include "snd_local.h"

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

// For the device, each piece's synth renders kAhead frames (0.37 s) at a
// time, ahead of what is heard: a synth woken once in eight callbacks costs
// a fifth less than one woken for each callback's 2048 frames.  Nothing
// sounds at another moment for it: the volume is applied as the frames are
// heard, and a restart (PlayMusic, or music moved on unheard) throws away
// what was rendered ahead, so it is heard from the first frame of the
// callback after the call, as when rendering only what is heard (only the
// reverb that the synth's reset leaves ringing is then that of the frames
// thrown away).
// --audio-out renders what it mixes.
constexpr int kAhead = 16384;
// (Plain arrays, never freed: a callback may still run while the process
// ends; only the pages of pieces that play are ever touched.)
struct Ahead {
    Synth *synth = nullptr;           // the synth it was rendered by
    int at = 0, have = 0;             // next frame to hear, frames rendered
    int64_t pos = 0;                  // the synth's own place in the pass,
    size_t next = 0;                  // and its next event
};
Ahead aheadOf[kSlots];
float aheadOut[kSlots][kAhead * 2];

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
        if (kind != 0x80 && kind != 0x90 && kind != 0xA0) SynthSend(p.synth, p.song, e);
    }
}

// The first event of the song not yet sent when the synth is at pos.
size_t NextAt(const MidiSong &song, int64_t pos) {
    return size_t(std::lower_bound(song.events.begin(), song.events.end(), pos,
                                   [](const MidiEvent &e, int64_t at) { return e.at < at; }) -
                  song.events.begin());
}

// Moves a piece on by frames sample frames unrendered: its position and its
// next event as if it had played, looping as it would.  Its synth is set up
// again from there before it next renders (Chase).
void AdvancePiece(Piece &p, int64_t frames) {
    const int64_t length = p.song.length;
    p.pos += frames;
    if (length > 0) p.pos %= length;
    // Where the pass wrapped, the events from the start count again.
    p.next = NextAt(p.song, p.pos);
    if (p.rampLeft > 0) {
        p.gain = p.target;
        p.rampLeft = 0;
    }
    p.fresh = false;
    p.chase = true;
}

// Adds n frames of the synth's output to acc at the piece's volume.
void AddMusic(Piece &p, float *acc, const float *in, int n) {
    for (int i = 0; i < n; ++i) {
        if (p.rampLeft > 0) {
            p.gain += p.step;
            if (--p.rampLeft == 0) p.gain = p.target;
        }
        if (p.gain > 0) {
            acc[2 * i] += in[2 * i] * p.gain * 32768.0f;
            acc[2 * i + 1] += in[2 * i + 1] * p.gain * 32768.0f;
        }
    }
}

// Adds n sample frames of the piece to acc.  ahead: the synth may run up to
// kAhead frames ahead of what is heard (the device; see Ahead).
void MixPiece(int slot, float *acc, int n, bool ahead) {
    Piece &p = pieces[slot];
    Ahead &a = aheadOf[slot];
    if (!p.playing || !p.synth) return;
    // At volume 0 nothing of the piece reaches the mix; held there, it
    // costs no synthesis either.
    if (p.gain == 0.0f && p.rampLeft == 0) {
        if (p.silentFor >= kSilentHold) return AdvancePiece(p, n);
        p.silentFor += n;
    } else {
        p.silentFor = 0;
    }
    const bool restart = p.fresh || p.chase;
    if (restart && p.dirty) {
        // Started again: every channel back to where a new synth starts,
        // nothing left sounding.
        SynthRestart(p.synth);
    }
    if (p.chase) Chase(p);
    p.chase = false;
    p.fresh = false;
    p.dirty = true;
    if (!ahead) {
        a.synth = nullptr;
        SynthRender(p.synth, p.song, synthOut, n, p.pos, p.next);
        AddMusic(p, acc, synthOut, n);
        return;
    }
    if (restart || a.synth != p.synth) {
        // What was rendered ahead belongs to what the synth was before.
        a.synth = p.synth;
        a.pos = p.pos;
        a.next = NextAt(p.song, p.pos);
        a.at = a.have = 0;
    }
    const int64_t length = p.song.length;
    for (int done = 0; done < n;) {
        if (a.at == a.have) {
            SynthRender(p.synth, p.song, aheadOut[slot], kAhead, a.pos, a.next);
            a.at = 0;
            a.have = kAhead;
        }
        const int m = std::min(n - done, a.have - a.at);
        AddMusic(p, acc + done * 2, aheadOut[slot] + a.at * 2, m);
        a.at += m;
        done += m;
        // The piece's place is what is heard, as without rendering ahead.
        p.pos += m;
        if (length > 0 && p.pos >= length) p.pos %= length;
    }
    p.next = NextAt(p.song, p.pos);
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

void Mix(int16_t *out, int frames, bool ahead) {
    while (frames > 0) {
        const int n = std::min(frames, kChunk);
        std::fill(mixAcc, mixAcc + n * 2, 0.0f);
        MixEffects(mixAcc, n);
        for (int slot = 0; slot < kSlots; ++slot)
            if (pieces[slot].used) MixPiece(slot, mixAcc, n, ahead);
        for (int i = 0; i < n * 2; ++i) out[i] = Limit(mixAcc[i]);
        out += n * 2;
        frames -= n;
    }
}

}  // namespace snd
