// web_audio.cpp -- the sound device of the browser and Node builds.
//
// The game's sound calls and its mixer are those of every build
// (snd_front.cpp, snd_mix.cpp).  In a page the mix of each game frame (735
// sample frames) is handed to the page's AudioWorklet; under Node the only
// output is the --audio-out file.  There is no MIDI synthesiser here: in a
// page each piece's "synth" decodes the piece as the desktop plays it,
// rendered at build time into an Ogg Vorbis file of two passes
// (music/<name>.ogg), a block at a time as the mixer asks (stb_vorbis), so
// that the music goes through the same mixer, volume glides and limiter as
// the desktop's.  The first pass is heard once; after it the second (which
// begins with the first's reverb still ringing, as the desktop's loop does)
// comes round for ever.  Under Node the pieces are only parsed, so the
// handles are those of the desktop, and the music is silent.
#include "snd_local.h"
#include "web/web.h"

#include <emscripten.h>

#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wunused-function"
#pragma clang diagnostic ignored "-Wunused-parameter"
#pragma clang diagnostic ignored "-Wunused-variable"
#pragma clang diagnostic ignored "-Wunused-value"
#pragma clang diagnostic ignored "-Wsign-compare"
#pragma clang diagnostic ignored "-Wmissing-field-initializers"
#pragma clang diagnostic ignored "-Wimplicit-fallthrough"
#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
#define STB_VORBIS_NO_INTEGER_CONVERSION
#include <stb/stb_vorbis.h>
#pragma clang diagnostic pop

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace snd {
namespace {

bool toPage = false;      // a page with an audio output is listening
bool stopped = false;
std::string names[kSlots];   // each piece's file name without folder and extension

// Pieces waiting for their file (the page fetches the music behind the
// pictures and sounds): slot and generation, as RequestSynth was given them.
std::vector<std::pair<int, uint32_t>> wanted;
float decodedPeak = 0;       // the loudest sample decoded since the page last asked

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

// A piece's decoder over its file, kept whole in memory (about 2 MB) and
// shared by every load of the piece.
struct Synth {
    std::shared_ptr<const std::vector<uint8_t>> ogg;
    stb_vorbis *vorbis = nullptr;
    int64_t at = -1;       // the decoder's place in the file in sample frames (-1: unknown)
    bool second = false;   // in the second pass, or one after it
};

namespace {

std::set<Synth *> synths;
// Each piece's file, read once: the page's copy is let go once it is here.
std::map<std::string, std::shared_ptr<const std::vector<uint8_t>>> files;

std::shared_ptr<const std::vector<uint8_t>> PieceFile(const std::string &name) {
    auto it = files.find(name);
    if (it != files.end()) return it->second;
    const std::string file = DataDir() + "music/" + name + ".ogg";
    struct stat st;
    if (stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 || st.st_size > (64 << 20))
        return nullptr;
    auto bytes = std::make_shared<std::vector<uint8_t>>(size_t(st.st_size));
    FILE *f = std::fopen(file.c_str(), "rb");
    const bool read = f && std::fread(bytes->data(), 1, bytes->size(), f) == bytes->size();
    if (f) std::fclose(f);
    if (!read) return nullptr;
    std::remove(file.c_str());
    return files[name] = bytes;
}

Synth *OpenPiece(const std::string &name) {
    auto ogg = PieceFile(name);
    if (!ogg) return nullptr;
    auto *s = new Synth;
    s->ogg = ogg;
    int error = 0;
    s->vorbis = stb_vorbis_open_memory(s->ogg->data(), int(s->ogg->size()), &error, nullptr);
    if (!s->vorbis || stb_vorbis_get_info(s->vorbis).channels < 1) {
        if (s->vorbis) stb_vorbis_close(s->vorbis);
        delete s;
        std::fprintf(stderr, "velmora: music/%s.ogg does not decode: the piece plays silent\n", name.c_str());
        return nullptr;
    }
    synths.insert(s);
    return s;
}

bool Arriving(const std::string &name) {
    return EM_ASM_INT({ return Module.velmoraPage.arriving(UTF8ToString($0)) ? 1 : 0; },
                      ("music/" + name + ".ogg").c_str()) != 0;
}

// The pieces whose files are in get their decoders.
void DeliverSynths() {
    for (size_t i = 0; i < wanted.size();) {
        const auto [slot, gen] = wanted[i];
        Piece &p = pieces[slot];
        if (!p.used || p.gen != gen || p.synth) {
            wanted.erase(wanted.begin() + long(i));
            continue;
        }
        if (Arriving(names[slot])) {
            ++i;
            continue;
        }
        p.synth = OpenPiece(names[slot]);
        wanted.erase(wanted.begin() + long(i));
    }
}

}  // namespace

void SynthInit(bool, bool) {}
void SynthShutdown() {
    wanted.clear();
    for (Synth *s : synths) {
        stb_vorbis_close(s->vorbis);
        delete s;
    }
    synths.clear();
}
void SynthStop() {}
bool HaveSoundfont() { return true; }
void FindSoundfontOnce() {}
void RequestSynth(int slot, uint32_t gen) {
    if (toPage) wanted.emplace_back(slot, gen);
}
void RequestMissingSynths() {
    for (int i = 0; i < kSlots; ++i)
        if (pieces[i].used && !pieces[i].synth) RequestSynth(i, pieces[i].gen);
}
void DisposeSynth(Synth *s) {
    if (!s || !synths.erase(s)) return;
    stb_vorbis_close(s->vorbis);
    delete s;
}
void WaitForPreload() {}
void SynthSend(Synth *, const MidiSong &, const MidiEvent &) {}
void SynthRestart(Synth *s) { s->second = false; }

// n frames from pos within the pass; where a pass ends the second one
// starts (the file's frames length to 2 * length), as often as it comes.
void SynthRender(Synth *s, const MidiSong &song, float *out, int n, int64_t &pos, size_t &next) {
    const int64_t length = song.length;
    for (int done = 0; done < n;) {
        if (length > 0 && pos >= length) {
            pos = 0;
            s->second = true;
        }
        const int64_t want = (s->second ? length : 0) + pos;
        if (s->at != want) s->at = stb_vorbis_seek(s->vorbis, unsigned(want)) ? want : -1;
        int m = n - done;
        if (length > 0) m = int(std::min<int64_t>(m, length - pos));
        const int got = s->at < 0 ? 0 : stb_vorbis_get_samples_float_interleaved(s->vorbis, 2, out + done * 2, m * 2);
        std::fill(out + (done + got) * 2, out + (done + m) * 2, 0.0f);   // past the file's end: silence
        for (int i = done * 2; i < (done + got) * 2; ++i) decodedPeak = std::max(decodedPeak, std::fabs(out[i]));
        s->at = got == m && s->at >= 0 ? s->at + m : -1;
        done += m;
        pos += m;
    }
    next = size_t(std::lower_bound(song.events.begin(), song.events.end(), pos,
                                   [](const MidiEvent &e, int64_t at) { return e.at < at; }) -
                  song.events.begin());
}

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
    snd::DeliverSynths();
    static int16_t block[snd::kFrameBlock * 2];
    snd::Mix(block, snd::kFrameBlock);
    EM_ASM({ Module.velmoraPage.audio($0, $1, $2); }, block, snd::kFrameBlock, snd::decodedPeak);
    snd::decodedPeak = 0;
}
