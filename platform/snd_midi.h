// snd_midi.h -- Standard MIDI Files turned into events stamped in sample
// frames.  Plain bytes in, plain tables out: nothing here knows SDL or
// FluidSynth, so the parser can be tested and fuzzed on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int kMidiRate = 44100;   // sample frames a second of the stamps

// Longest pass accepted, in sample frames (six hours).
constexpr int64_t kMidiMaxFrames = int64_t(kMidiRate) * 3600 * 6;
// Most events sent at one instant (one sample frame) and in one piece.  Music
// has a few dozen at a downbeat and some tens of thousands in a long piece;
// a synth takes microseconds per note-on, so more than this at one instant
// would stall the mixer for longer than a frame.
constexpr size_t kMidiMaxPerInstant = 512;
constexpr size_t kMidiMaxEvents = 200000;

struct MidiEvent {
    int64_t at;                 // sample frame within one pass
    uint8_t status, d1, d2;
    uint32_t sysex, sysexLen;   // a system exclusive message in MidiSong::sysex
};

struct MidiSong {
    std::vector<MidiEvent> events;   // in the order they go out
    std::vector<uint8_t> sysex;      // the SysEx messages, without F0 and F7
    int64_t length = 0;              // one pass in sample frames; 0: does not loop
};

enum MidiResult {
    kMidiOk,
    kMidiBroken,       // breaks a rule of the file format
    kMidiTooLong,      // longer than kMidiMaxFrames
    kMidiTooMany,      // more than kMidiMaxEvents events
    kMidiTooDense,     // more than kMidiMaxPerInstant events at one instant
};

// Parses a whole file.  Formats 0, 1 and 2 are all played as one set of
// tracks sounding together.  On failure song is left empty.
MidiResult MidiParse(const uint8_t *bytes, size_t size, MidiSong &song);
// What a result other than kMidiOk means, for a line on stderr.
const char *MidiError(MidiResult r);
