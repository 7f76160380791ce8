// The pack lookup: any bytes as data.bin, with no data folder beside it,
// mounted afresh for every input and asked for a few names the way the
// game asks for them.
#include "fuzz_support.h"

#include <vector>

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz::MakeRoot({});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::Put("data.bin", data, size);
    ResourceShutdown();   // the next lookup mounts the new pack
    static const char *const names[] = {
        "cgrp\\card.png", "cgrp\\title.png", "csnd\\title.mid", "csnd\\decide.wav",
        "cgrp",           "csnd\\",          "cgrp\\nothing.png", "..\\data.bin",
    };
    std::vector<uint8_t> bytes;
    for (const char *name : names) {
        const bool ok = ReadResource(name, bytes);
        FUZZ_CHECK(ok || bytes.empty());
    }
    return 0;
}
