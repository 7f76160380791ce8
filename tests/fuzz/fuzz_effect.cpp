// Sound effects: any bytes as the loose file data/csnd/decide.wav, loaded,
// played and mixed the way a headless run writing its sound does (so the
// effect is converted to the output format, as in the window), then
// released.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz::MakeRoot({"data/csnd"});
    g_opt.audioOut = "/dev/null";
    A_Init(true);
    std::atexit([] { A_Shutdown(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::Put("data/csnd/decide.wav", data, size);
    ResourceShutdown();   // forget what was read before: a fresh lookup
    const int32_t h = LunaSound::CreateFromFile("csnd\\decide.wav", 0);
    FUZZ_CHECK(h >= -1 && h < 64);
    SetSoundVolume(h, 100.0f);
    PlaySoundEffect(h, 0, 0);
    // A second of sound covers every effect of the game; the end of one
    // that lasts longer is mixed the same way.
    for (int i = 0; i < 60; ++i) A_HeadlessFrame();
    LunaSound::Release(h);
    return 0;
}
