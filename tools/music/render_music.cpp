// render_music.cpp -- plays a piece of the game's music through FluidSynth
// for two passes and writes them to a 44100 Hz 16-bit stereo WAV file, for
// the browser build, which has no synthesiser of its own.
//
//   render_music SOUNDFONT IN.mid OUT.wav
//
// The synth is set up as the desktop sets up its own, the file is parsed by
// the same parser and its events go out at the same sample frames, and the
// second pass follows the first with nothing reset, as the desktop loops.
// The second pass therefore starts with the first pass's reverb and
// release tails: played from its start, looped over the second pass, the
// file sounds as the desktop does.  Prints the frames of one pass.
#include "platform/fluid/snd_fluid.h"
#include "platform/snd_midi.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

void Put(std::vector<uint8_t> &b, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: render_music SOUNDFONT IN.mid OUT.wav\n");
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    MidiSong song;
    const MidiResult r = MidiParse(bytes.data(), bytes.size(), song);
    if (!in.eof() && !in.good()) {
        std::fprintf(stderr, "render_music: cannot read %s\n", argv[2]);
        return 1;
    }
    if (r != kMidiOk || song.length <= 0) {
        std::fprintf(stderr, "render_music: %s: %s\n", argv[2],
                     r != kMidiOk ? MidiError(r) : "does not loop");
        return 1;
    }

    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
    fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
    fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
    fluid_settings_t *settings = new_fluid_settings();
    snd::FluidSettings(settings, false);
    fluid_synth_t *synth = new_fluid_synth(settings);
    if (!synth || fluid_synth_sfload(synth, argv[1], 1) < 0) {
        std::fprintf(stderr, "render_music: the soundfont %s does not load\n", argv[1]);
        return 1;
    }
    snd::FluidSetUp(synth);

    const int64_t total = song.length * 2;
    std::vector<uint8_t> wav;
    wav.reserve(44 + size_t(total) * 4);
    wav.insert(wav.end(), {'R', 'I', 'F', 'F'});
    Put(wav, uint32_t(36 + total * 4), 4);
    wav.insert(wav.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put(wav, 16, 4), Put(wav, 1, 2), Put(wav, 2, 2);
    Put(wav, kMidiRate, 4), Put(wav, kMidiRate * 4, 4), Put(wav, 4, 2), Put(wav, 16, 2);
    wav.insert(wav.end(), {'d', 'a', 't', 'a'});
    Put(wav, uint32_t(total * 4), 4);

    // Both passes as the mixer loops them: one render of twice the length.
    std::vector<float> out(size_t(total) * 2);
    int64_t pos = 0;
    size_t next = 0;
    snd::FluidRender(synth, song, out.data(), total, pos, next);
    for (const float f : out) {
        const long v = std::lrint(f * 32768.0f);
        Put(wav, uint16_t(int16_t(std::clamp(v, -32768L, 32767L))), 2);
    }
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);

    FILE *f = std::fopen(argv[3], "wb");
    if (!f || std::fwrite(wav.data(), 1, wav.size(), f) != wav.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "render_music: cannot write %s\n", argv[3]);
        return 1;
    }
    std::printf("%lld\n", static_cast<long long>(song.length));
    return 0;
}
