// Music: any bytes as the loose file data/csnd/title.mid, loaded the way
// the title loads it, played, turned down, mixed for a few frames and
// released.  With VELMORA_FUZZ_SYNTH=0 the piece is only parsed (as in a
// headless run without --audio-out), which is many times faster.
#include "fuzz_support.h"

#include <cstring>

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz::MakeRoot({"data/csnd"});
    const char *synth = std::getenv("VELMORA_FUZZ_SYNTH");
    if (!synth || std::strcmp(synth, "0") != 0) g_opt.audioOut = "/dev/null";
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
