// snd_local.h -- what the sound files share among themselves.  The rest of
// the platform sees only the calls in internal.h.
//
// One sound front serves every build:
//   snd_front.cpp  the calls of the game: A_Init, effects, music
//   snd_mix.cpp    the mixer: effects and music into 16-bit stereo, and its limiter
//   snd_wav.cpp    WAV decoding and conversion to the output format
//   snd_out.cpp    the --audio-out file
//   snd_midi.cpp   the MIDI file parser
// over a device and a synthesiser of a few functions each (below):
//   sdl/snd_dma.cpp        the desktop's device (SDL) and its watcher
//   fluid/snd_synth.cpp    soundfont, FluidSynth synths and the loader thread
//   web/web_audio.cpp      the page's audio worklet; no synths (the page
//                          plays the music itself)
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

namespace snd {

// A synthesiser of the music backend (fluid/snd_synth.cpp), to the front
// only a handle.
struct Synth;

constexpr int kRate = kMidiRate;
constexpr int kSlots = 64;
constexpr int kFrameBlock = 735;     // sample frames per game frame at 60 fps

// ---------------------------------------------------------------------------
// Tables (snd_front.cpp)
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
    Synth *synth = nullptr;     // null until the loader delivers it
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
// The device (sdl/snd_dma.cpp; web/web_audio.cpp)
// ---------------------------------------------------------------------------

// Takes and gives back the mixer: only the window has a second thread in it.
void Lock();
void Unlock();
// The process is ending without A_Shutdown: from now on the callback fills
// silence and touches no table, and no synth is handed over (call with the
// mixer unlocked; Stopped with it locked).
void StopMixing();
bool Stopped();
// Whether a run with this headless will ever have a device to hear the
// mix; asked once by A_Init.  Effects are converted only when something
// may hear them.
bool DeviceMayPlay(bool headless);
// Opens the default device and starts it (the desktop: SDL's, or its dummy
// driver when there is none; the browser: the page's output).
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
// A device plays the mix (never SDL's dummy driver).  Read with the mixer
// locked, or from any thread where a moment's lag does not matter.
bool DeviceAudible();

// ---------------------------------------------------------------------------
// The --audio-out file (snd_out.cpp)
// ---------------------------------------------------------------------------

// Opened with an empty header, appended to, and its header completed on
// close.
bool OpenOutFile(const std::string &path);
bool OutFileOpen();
void WriteOut(const int16_t *samples, int frames);
void CloseOutFile();
// Something can hear the mix: a device plays it, or it goes to the
// --audio-out file.
inline bool Audible() { return DeviceAudible() || OutFileOpen(); }
// The 44-byte header of a 44100 Hz 16-bit stereo WAV of frames sample frames.
void WavHeader(uint8_t h[44], uint64_t frames);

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
// Effects (snd_wav.cpp)
// ---------------------------------------------------------------------------

// Decodes a WAV (PCM of 8, 16, 24 or 32 bits, or 32-bit float; mono or
// stereo) and, when keep, converts it to the output format.  An effect
// sampled below 4 kHz or longer than 60 s is refused with a line naming
// the file, whether or not it is kept, so that a load gives the same handle
// in every kind of run.
bool DecodeWav(const std::vector<uint8_t> &bytes, bool keep, Effect &e, const char *name);

// ---------------------------------------------------------------------------
// Synths (fluid/snd_synth.cpp; the browser has none)
// ---------------------------------------------------------------------------

// Finds the soundfont ("" none) and, when synths are wanted, makes the
// settings and starts the loader (window) or the first load (headless).
void SynthInit(bool headless, bool wanted);
// Stops the loader and deletes the synths; a loader still busy after a
// fifth of a second is left to finish alone (it hands nothing over).
void SynthShutdown();
// Tells the loader to stop, without waiting: for a process that is ending.
void SynthStop();
// Whether pieces can be played at all: a load is refused without.
bool HaveSoundfont();
// Looks for a soundfont once, for a load made before A_Init.
void FindSoundfontOnce();
// Gets a synth to the piece in slot (generation gen): at once headless, in
// the background in the window.  Nothing is loaded while nobody can hear.
void RequestSynth(int slot, uint32_t gen);
// A device has appeared: a synth for every piece that has none.
void RequestMissingSynths();
// Gets rid of a synth that has played (in the background in the window).
void DisposeSynth(Synth *s);
// Headless: waits for the first soundfont load, so runs come out the same.
void WaitForPreload();
// What the mixer asks of a piece's synth: one event sent, the channels set
// back and every sound cut (for a restart), and n frames of the song
// rendered into out (stereo floats) from pos, next being the first event
// not yet sent; the next pass starts where one ends.
void SynthSend(Synth *s, const MidiSong &song, const MidiEvent &e);
void SynthRestart(Synth *s);
void SynthRender(Synth *s, const MidiSong &song, float *out, int n, int64_t &pos, size_t &next);

// What the music's backend is told besides: a piece loaded (from path),
// released, started or given the gain it glides to.  The desktop's synths
// need none of it; the browser's page plays the pieces itself.
enum MusicCall { MUSIC_LOAD, MUSIC_RELEASE, MUSIC_PLAY, MUSIC_VOLUME };
void MusicTold(MusicCall call, int slot, const char *path, float gain);

}  // namespace snd
