// web_audio.cpp -- the sound device of the browser and Node builds.
//
// The game's sound calls and its mixer are those of every build
// (snd_front.cpp, snd_mix.cpp).  In a page the mix of each game frame (735
// sample frames) is handed to the page's AudioWorklet; under Node the only
// output is the --audio-out file.  There is no synthesiser here: the page
// plays both pieces of music rendered ahead of time by the desktop build,
// and is told which piece plays and how loud.  The pieces are still parsed,
// so the handles are those of the desktop.
#include "snd_local.h"
#include "web/web.h"

#include <emscripten.h>

#include <string>

namespace snd {
namespace {

bool toPage = false;      // a page with an audio output is listening
bool stopped = false;
std::string names[kSlots];   // each piece's file name without folder and extension

// What the page hears of the music (nothing outside a page).
void TellPage(const char *what, int32_t handle, const std::string &name, float value) {
    if (!toPage) return;
    EM_ASM({ if (Module.velmoraPage) Module.velmoraPage.music(UTF8ToString($0), $1, UTF8ToString($2), $3); },
           what, handle, name.c_str(), value);
}

}  // namespace

// One thread: the mixer needs no lock.
void Lock() {}
void Unlock() {}
void StopMixing() { stopped = true; }
bool Stopped() { return stopped; }

bool DeviceMayPlay(bool headless) {
    toPage = !headless && EM_ASM_INT({ return Module.velmoraPage ? 1 : 0; });
    return toPage;
}
// The page's output needs no opening and never goes away.
void OpenDevice(bool) {}
void WatchDevice() {}
void WakeDevice() {}
void CloseDevice() { toPage = false; }
bool DeviceAudible() { return toPage; }

// No synths: a piece is parsed and its handle kept, and the page plays it.
void SynthInit(bool, bool) {}
void SynthShutdown() {}
void SynthStop() {}
bool HaveSoundfont() { return true; }
void FindSoundfontOnce() {}
void RequestSynth(int, uint32_t) {}
void RequestMissingSynths() {}
void DisposeSynth(Synth *) {}
void WaitForPreload() {}
void SynthSend(Synth *, const MidiSong &, const MidiEvent &) {}
void SynthRestart(Synth *) {}
void SynthRender(Synth *, const MidiSong &, float *, int, int64_t &, size_t &) {}

void MusicTold(MusicCall call, int slot, const char *path, float gain) {
    switch (call) {
    case MUSIC_LOAD: {
        std::string name = path;
        name = name.substr(name.find_last_of("\\/") + 1);
        names[slot] = name.substr(0, name.find('.'));
        TellPage("load", slot, names[slot], 0);
        break;
    }
    case MUSIC_RELEASE:
        TellPage("release", slot, names[slot], 0);
        names[slot].clear();
        break;
    case MUSIC_PLAY: TellPage("play", slot, names[slot], 0); break;
    case MUSIC_VOLUME: TellPage("volume", slot, names[slot], gain); break;
    }
}

}  // namespace snd

// The page's sound has no device to wait for, and no library to load.
void SoundLibraryAhead() {}

void A_PageFrame() {
    if (!snd::toPage) return;
    static int16_t block[snd::kFrameBlock * 2];
    snd::Mix(block, snd::kFrameBlock);
    EM_ASM({ Module.velmoraPage.audio($0, $1); }, block, snd::kFrameBlock);
}
