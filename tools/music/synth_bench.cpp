// synth_bench.cpp -- what one piece of the game's music costs to synthesise,
// alone, with the game's synth set-up or a variation of it.
//
//   synth_bench SOUNDFONT IN.mid SECONDS OUT.raw|- [NAME=VALUE ...]
//
// Renders SECONDS of the piece as the mixer does (1024 frames at most at a
// time, split at the events, looping), and prints the CPU time of the
// rendering (not of the soundfont's loading) per second of music, and the
// number of voices sounding.  OUT.raw gets the synth's output as 16-bit
// stereo (- for none), for comparing the sound of two settings.
//
// NAME=VALUE is a FluidSynth setting (synth.polyphony=64,
// synth.reverb.active=0, synth.sample-rate=33075: the events are moved to
// the synth's rate), or one of
//   interp=N    FluidSynth's interpolation (0 none, 1 linear, 4 fourth
//               order, 7 seventh order; the game uses 1)
//   cb=N        frames asked for at a time (the device's buffer; 2048)
//   chunk=N     frames given to FluidSynth at most per call (1024)
//   sleep=US    microseconds to sleep before each such request, as a
//               device's callback waits (caches cool down meanwhile)
//   nonotes=1   no note-ons: the cost of the effects and of the blocks alone
//   ftz=1       denormal floats flushed to zero (and read as zero) while
//               rendering
//
// Build: g++ -O2 -std=c++20 -I. -Iplatform tools/music/synth_bench.cpp
//        platform/snd_midi.cpp $(pkg-config --cflags --libs fluidsynth)
// For counts that do not depend on the machine's load, run it under
// valgrind --tool=cachegrind --cache-sim=no, once for SECONDS and once for 0,
// and take the difference of the instructions.
#include "platform/fluid/snd_fluid.h"
#include "platform/snd_midi.h"

#include <fluidsynth.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

double ThreadCpu() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: synth_bench SOUNDFONT IN.mid SECONDS OUT.raw|- [NAME=VALUE ...]\n");
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    MidiSong song;
    if (MidiParse(bytes.data(), bytes.size(), song) != kMidiOk || song.length <= 0) {
        std::fprintf(stderr, "synth_bench: %s is no piece that loops\n", argv[2]);
        return 1;
    }
    const double seconds = std::atof(argv[3]);

    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
    fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
    fluid_settings_t *settings = new_fluid_settings();
    snd::FluidSettings(settings, true);
    int interp = -1, sleepUs = 0, request = 2048, chunk = 1024;
    bool notes = true, ftz = false;
    for (int i = 5; i < argc; ++i) {
        const std::string a = argv[i];
        const size_t eq = a.find('=');
        if (eq == std::string::npos) {
            std::fprintf(stderr, "synth_bench: %s is not NAME=VALUE\n", argv[i]);
            return 2;
        }
        const std::string k = a.substr(0, eq), v = a.substr(eq + 1);
        if (k == "interp") interp = std::atoi(v.c_str());
        else if (k == "cb") request = std::max(1, std::atoi(v.c_str()));
        else if (k == "chunk") chunk = std::max(1, std::atoi(v.c_str()));
        else if (k == "sleep") sleepUs = std::atoi(v.c_str());
        else if (k == "nonotes") notes = false;
        else if (k == "ftz") ftz = std::atoi(v.c_str()) != 0;
        else if (fluid_settings_get_type(settings, k.c_str()) == FLUID_INT_TYPE)
            fluid_settings_setint(settings, k.c_str(), std::atoi(v.c_str()));
        else if (fluid_settings_get_type(settings, k.c_str()) == FLUID_NUM_TYPE)
            fluid_settings_setnum(settings, k.c_str(), std::atof(v.c_str()));
        else if (fluid_settings_get_type(settings, k.c_str()) == FLUID_STR_TYPE)
            fluid_settings_setstr(settings, k.c_str(), v.c_str());
        else {
            std::fprintf(stderr, "synth_bench: no setting %s\n", k.c_str());
            return 2;
        }
    }
    double rate = kMidiRate;
    fluid_settings_getnum(settings, "synth.sample-rate", &rate);
    for (MidiEvent &e : song.events) e.at = int64_t(double(e.at) * rate / kMidiRate + 0.5);
    song.length = int64_t(double(song.length) * rate / kMidiRate + 0.5);

    fluid_synth_t *synth = new_fluid_synth(settings);
    if (!synth || fluid_synth_sfload(synth, argv[1], 1) < 0) {
        std::fprintf(stderr, "synth_bench: the soundfont %s does not load\n", argv[1]);
        return 1;
    }
    snd::FluidSetUp(synth);
    if (interp >= 0) fluid_synth_set_interp_method(synth, -1, interp);
    FILE *out = std::strcmp(argv[4], "-") ? std::fopen(argv[4], "wb") : nullptr;

    std::vector<float> buf(2 * size_t(request));
    std::vector<int16_t> pcm(2 * size_t(request));
    const int64_t total = int64_t(seconds * rate);
    int64_t done = 0, pos = 0;
    size_t next = 0;
    int most = 0;
    double voiceSum = 0, releasedSum = 0;
    std::vector<fluid_voice_t *> list(1024);
    long requests = 0, denIn = 0, under = 0, writes = 0;
    if (ftz) _mm_setcsr(_mm_getcsr() | 0x8040);
    const double start = ThreadCpu();
    while (done < total) {
        if (sleepUs) usleep(useconds_t(sleepUs));
        const int64_t want = std::min<int64_t>(request, total - done);
        snd::RenderSong(
            song, want, pos, next, chunk,
            [&](const MidiEvent &e) {
                if (notes || (e.status & 0xF0) != 0x90) snd::FluidSend(synth, song, e);
            },
            [&](int64_t d, int64_t len) {
                _mm_setcsr(_mm_getcsr() & ~0x3Fu);
                fluid_synth_write_float(synth, int(len), buf.data() + 2 * d, 0, 2, buf.data() + 2 * d, 1, 2);
                const unsigned flags = _mm_getcsr();
                if (flags & 0x02) ++denIn;
                if (flags & 0x10) ++under;
                ++writes;
            });
        const int voices = fluid_synth_get_active_voice_count(synth);
        most = std::max(most, voices);
        voiceSum += voices;
        // Voices whose key is up and that no pedal holds: release tails.
        fluid_synth_get_voicelist(synth, list.data(), int(list.size()), -1);
        for (fluid_voice_t *v : list) {
            if (!v) break;
            if (fluid_voice_is_playing(v) && !fluid_voice_is_on(v) && !fluid_voice_is_sustained(v) &&
                !fluid_voice_is_sostenuto(v))
                ++releasedSum;
        }
        ++requests;
        if (out) {
            for (int64_t i = 0; i < 2 * want; ++i)
                pcm[size_t(i)] = int16_t(std::clamp(std::lrint(buf[size_t(i)] * 32768.0f), -32768L, 32767L));
            std::fwrite(pcm.data(), 4, size_t(want), out);
        }
        done += want;
    }
    const double cpu = ThreadCpu() - start;
    std::printf("%.2f %% of a core (%.3f s of CPU for %.0f s of music), voices: at most %d, %.1f on average"
                " (%.1f of them in their release)\n",
                seconds > 0 ? 100 * cpu / seconds : 0.0, cpu, seconds, most,
                requests ? voiceSum / double(requests) : 0.0, requests ? releasedSum / double(requests) : 0.0);
    std::printf("writes %ld: denormal operand in %ld, underflow in %ld\n", writes, denIn, under);
    if (out) std::fclose(out);
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    return 0;
}
