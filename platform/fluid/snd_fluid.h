// snd_fluid.h -- how the music's FluidSynth synths are set up, fed and
// rendered, the same for the game's mixer (snd_synth.cpp) and for the tools
// (tools/music/render_music.cpp, which renders the browser build's music,
// and tools/music/synth_bench.cpp): one sound everywhere.
#pragma once

#include "snd_midi.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace snd {

// The settings every synth of the music is made with; dynamic says whether
// samples are loaded only when an instrument is selected.
inline void FluidSettings(fluid_settings_t *s, bool dynamic) {
    fluid_settings_setnum(s, "synth.sample-rate", kMidiRate);
    // The synth's own gain is 0.2; 0.6 puts typical General MIDI music a
    // little under the level of the effects.
    fluid_settings_setnum(s, "synth.gain", 0.6);
    fluid_settings_setint(s, "synth.reverb.active", 1);
    fluid_settings_setint(s, "synth.chorus.active", 1);
    fluid_settings_setint(s, "synth.cpu-cores", 1);
    fluid_settings_setint(s, "synth.dynamic-sample-loading", dynamic ? 1 : 0);
    // Our scheduler counts samples; a fluid player would too.
    fluid_settings_setstr(s, "player.timing-source", "sample");
}

// What a synth needs beyond its settings: when it is made, and again after
// every reset (a system reset, or a reset message in a piece, puts each
// channel back to FluidSynth's default).  Linear interpolation of the
// samples costs a fifth less than the default (fourth order) and takes
// about 1 dB off the 4-8 kHz octave of the game's music (docs/audio.md).
inline void FluidSetUp(fluid_synth_t *synth) {
    fluid_synth_set_interp_method(synth, -1, FLUID_INTERP_LINEAR);
}

// Sends one event of a piece to its synth.
inline void FluidSend(fluid_synth_t *s, const MidiSong &song, const MidiEvent &e) {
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
        if (e.sysexLen > 0) {
            fluid_synth_sysex(s, reinterpret_cast<const char *>(song.sysex.data() + e.sysex),
                              int(e.sysexLen), nullptr, nullptr, nullptr, 0);
            FluidSetUp(s);
        }
        break;
    }
}

// The frames a synth is asked for at a time at most.
constexpr int64_t kRenderPiece = 1024;

// Renders n frames of song from pos, next being the first event not yet
// sent: each event goes out just before the frame it is stamped with, and
// where a pass ends (a song of length > 0) the next starts at once, its
// first events in the same block, with nothing reset.  send(event) sends
// one event; write(offset, m) renders m frames at frame offset of the call.
// Each write stops at the next event, at the end of the pass and after at
// most most frames.
template <typename Send, typename Write>
void RenderSong(const MidiSong &song, int64_t n, int64_t &pos, size_t &next, int64_t most, Send send,
                Write write) {
    const std::vector<MidiEvent> &events = song.events;
    const int64_t length = song.length;
    int64_t done = 0;
    while (done < n) {
        while (next < events.size() && events[next].at <= pos) send(events[next++]);
        if (length > 0 && pos >= length) {
            pos = 0;
            next = 0;
            continue;
        }
        int64_t len = std::min(n - done, most);
        if (next < events.size()) len = std::min(len, events[next].at - pos);
        if (length > 0) len = std::min(len, length - pos);
        write(done, len);
        done += len;
        pos += len;
    }
}

// RenderSong with the synth's own sends and writes, into out (stereo floats).
inline void FluidRender(fluid_synth_t *s, const MidiSong &song, float *out, int64_t n, int64_t &pos,
                        size_t &next) {
    RenderSong(song, n, pos, next, kRenderPiece, [&](const MidiEvent &e) { FluidSend(s, song, e); },
               [&](int64_t at, int64_t m) {
                   float *dst = out + at * 2;
                   fluid_synth_write_float(s, int(m), dst, 0, 2, dst, 1, 2);
               });
}

}  // namespace snd
