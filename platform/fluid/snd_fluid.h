// snd_fluid.h -- how the music's FluidSynth synths are set up and fed, the
// same for the game's mixer (snd_synth.cpp, snd_mix.cpp) and for
// tools/music/render_music.cpp, which renders the browser build's music:
// one sound everywhere.
#pragma once

#include "snd_midi.h"

#include <fluidsynth.h>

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

}  // namespace snd
