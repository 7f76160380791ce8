// Music, built twice.
//
// fuzz_music hands any bytes straight to the MIDI parser and checks what it
// promises of the events it returns (thousands of inputs a second).
// fuzz_music_mix (VELMORA_FUZZ_MIX) loads the bytes as the loose file
// data/csnd/title.mid the way the title loads it, as a headless run writing
// its sound does: the piece gets a synth of its own, a few frames are mixed,
// the music turned down and released, so the event scheduler and the loop
// are fuzzed too (tens of inputs a second: each synth loads the soundfont).
#include "fuzz_support.h"

#include "platform/snd_midi.h"

#ifdef VELMORA_FUZZ_MIX

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz::MakeRoot({"data/csnd"});
    g_opt.audioOut = "/dev/null";
    A_Init(true);
    std::atexit([] { A_Shutdown(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::Put("data/csnd/title.mid", data, size);
    ResourceShutdown();   // forget what was read before: a fresh lookup
    const int32_t h = LunaMusic::CreateFromMidi("csnd\\title.mid", 1);
    FUZZ_CHECK(h >= -1 && h < 64);
    PlayMusic(h);
    SetMusicVolume(h, 100.0f);
    for (int i = 0; i < 4; ++i) A_HeadlessFrame();
    SetMusicVolume(h, 50.0f);
    for (int i = 0; i < 4; ++i) A_HeadlessFrame();
    LunaMusic::Release(h);
    return 0;
}

#else

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    MidiSong song;
    const MidiResult r = MidiParse(data, size, song);
    if (r != kMidiOk) {
        FUZZ_CHECK(song.events.empty() && song.sysex.empty() && song.length == 0);
        return 0;
    }
    FUZZ_CHECK(song.length >= 0 && song.length <= kMidiMaxFrames);
    FUZZ_CHECK(song.events.size() <= kMidiMaxEvents);
    int64_t last = 0;
    size_t sameInstant = 0;
    for (const MidiEvent &e : song.events) {
        FUZZ_CHECK(e.at >= last && e.at <= kMidiMaxFrames);
        sameInstant = e.at == last ? sameInstant + 1 : 1;
        FUZZ_CHECK(sameInstant <= kMidiMaxPerInstant);
        last = e.at;
        FUZZ_CHECK(e.status >= 0x80 && e.d1 < 0x80 && e.d2 < 0x80);
        if (e.status == 0xF0)
            FUZZ_CHECK(e.sysex + uint64_t(e.sysexLen) <= song.sysex.size());
    }
    if (song.length > 0) FUZZ_CHECK(last <= song.length);
    return 0;
}

#endif
