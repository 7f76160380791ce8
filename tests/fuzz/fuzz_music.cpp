// Music: any bytes as the loose file data/csnd/title.mid, loaded the way
// the title loads it, played, turned down and released.
//
// Built twice.  fuzz_music parses only, as a headless run without
// --audio-out does (thousands of inputs a second).  fuzz_music_mix
// (VELMORA_FUZZ_MIX) runs as a headless run writing its sound does: every
// piece gets a synth of its own and a few frames are mixed, so the event
// scheduler and the loop are fuzzed too (tens of inputs a second: each
// synth loads the soundfont).
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz::MakeRoot({"data/csnd"});
#ifdef VELMORA_FUZZ_MIX
    g_opt.audioOut = "/dev/null";
#endif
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
