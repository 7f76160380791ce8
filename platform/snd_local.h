// snd_local.h -- what the sound files share among themselves.  The rest of
// the platform sees only the calls in internal.h.
//
//   audio.cpp      the calls of the game: A_Init, effects, music
//   snd_dma.cpp    the device, its lock and the --audio-out file
//   snd_mix.cpp    the mixer: effects and music into 16-bit stereo
//   snd_mem.cpp    WAV decoding and conversion to the output format
//   snd_synth.cpp  soundfont, FluidSynth synths and the loader thread
//   snd_midi.cpp   the MIDI file parser (no SDL, no FluidSynth)
//
// Threads: the game thread makes every call of the game; in the window the
// device's callback runs the mixer, and a loader thread builds synths
// (loading a soundfont takes tens of milliseconds) so that no call of the
// game waits for one.  Every change of the effect and piece tables is made
// with the mixer locked.
#pragma once

#include "internal.h"
#include "snd_midi.h"

#include <cstdint>
#include <string>
#include <vector>

typedef struct _fluid_synth_t fluid_synth_t;

namespace snd {

constexpr int kRate = kMidiRate;
constexpr int kSlots = 64;
constexpr int kFrameBlock = 735;     // sample frames per game frame at 60 fps

// ---------------------------------------------------------------------------
// Tables (audio.cpp)
// ---------------------------------------------------------------------------

struct Effect {
    bool used = false;
    std::vector<int16_t> pcm;   // stereo, interleaved, 44100 Hz
    size_t frames = 0;
    float gain = 1.0f;          // linear, 0..1
    bool playing = false;
    size_t pos = 0;             // next sample frame to play
};

struct Piece {
    bool used = false;
    uint32_t gen = 0;           // changes on every load and release of the slot
    MidiSong song;
    fluid_synth_t *synth = nullptr;   // null until the loader delivers it
    bool playing = false;
    bool fresh = false;         // started, nothing rendered yet
    bool dirty = false;         // the synth has played: reset it on a restart
    bool chase = false;         // moved on unheard: set the channels up before rendering
    int64_t pos = 0;            // sample frame within the pass
    size_t next = 0;            // next event to send
    float gain = 1.0f, target = 1.0f, step = 0.0f;
    int rampLeft = 0;
    int64_t silentFor = 0;      // sample frames in a row at volume 0
};

extern Effect effects[kSlots];
extern Piece pieces[kSlots];

// ---------------------------------------------------------------------------
// Device and output file (snd_dma.cpp)
// ---------------------------------------------------------------------------

// Takes and gives back the mixer: only the window has a second thread in it.
void Lock();
void Unlock();
// The process is ending without A_Shutdown: from now on the callback fills
// silence and touches no table, and no synth is handed over (call with the
// mixer unlocked; Stopped with it locked).
void StopMixing();
bool Stopped();
// Opens the default device (or SDL's dummy driver when there is none) and
// starts it; closes it.
// In the window: opens the default device at once, and keeps watching it
// on a thread of its own, reopening it every second after it went away and
// looking for one every second when there was none.  While none plays the
// thread moves the mixer on in time instead (Advance).
// With othersRunning (threads of the game that may write to standard error
// are up), ALSA is hushed through its own handler instead.
void OpenDevice(bool othersRunning);
// Starts the watcher; after OpenDevice, once the synths are set up.
// Once nothing could be heard for 2 s (no effect playing, every piece
// held at volume 0) the watcher closes the device; WakeDevice (with the
// mixer locked, just before a change that may be heard) has it opened
// again, and holds the mixer where it is meanwhile.
void WatchDevice();
void WakeDevice();
void CloseDevice();
// Something can hear the mix: a device plays it (never SDL's dummy driver),
// or it goes to the --audio-out file.  Read with the mixer locked, or from
// any thread where a moment's lag does not matter.
bool Audible();
// The --audio-out file: opened with an empty header, appended to, and its
// header completed on close.
bool OpenOutFile(const std::string &path);
bool OutFileOpen();
void WriteOut(const int16_t *samples, int frames);
void CloseOutFile();

// ---------------------------------------------------------------------------
// Mixer (snd_mix.cpp)
// ---------------------------------------------------------------------------

// Mixes frames stereo sample frames of every playing effect and piece;
// ahead lets the music's synths render ahead of what is heard, in larger
// pieces (the device: what a callback hears does not change for it).
void Mix(int16_t *out, int frames, bool ahead = false);
// Moves every playing effect and piece on by frames sample frames without
// rendering anything, for while nobody can hear (no device): the music is
// where it should be when a device appears.
void Advance(int64_t frames);
// One sample of the sum to 16 bits: unchanged up to -3 dBFS, bent softly
// above so that it never reaches full scale.
int16_t Limit(float x);

// ---------------------------------------------------------------------------
// Effects (snd_mem.cpp)
// ---------------------------------------------------------------------------

// Decodes a WAV and, when keep, converts it to the output format.  An
// effect sampled below 4 kHz or longer than 60 s is refused with a line
// naming the file.
bool DecodeWav(const std::vector<uint8_t> &bytes, bool keep, Effect &e, const char *name);

// ---------------------------------------------------------------------------
// Synths (snd_synth.cpp)
// ---------------------------------------------------------------------------

// Finds the soundfont ("" none) and, when synths are wanted, makes the
// settings and starts the loader (window) or the first load (headless).
void SynthInit(bool headless, bool wanted);
// Stops the loader and deletes the synths; a loader still busy after a
// fifth of a second is left to finish alone (it hands nothing over).
void SynthShutdown();
// Tells the loader to stop, without waiting: for a process that is ending.
void SynthStop();
bool HaveSoundfont();
// Looks for a soundfont once, for a load made before A_Init.
void FindSoundfontOnce();
// Gets a synth to the piece in slot (generation gen): at once headless, in
// the background in the window.  Nothing is loaded while nobody can hear.
void RequestSynth(int slot, uint32_t gen);
// A device has appeared: a synth for every piece that has none.
void RequestMissingSynths();
// Gets rid of a synth that has played (in the background in the window).
void DisposeSynth(fluid_synth_t *s);
// Headless: waits for the first soundfont load, so runs come out the same.
void WaitForPreload();

}  // namespace snd
