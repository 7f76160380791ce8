// Pictures: any bytes as the loose file data/cgrp/card.png, loaded and
// released the way the game does, twice over so that the shared texture
// of a path already loaded is exercised too.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz::MakeRoot({"data/cgrp"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::Put("data/cgrp/card.png", data, size);
    ResourceShutdown();   // forget what was read before: a fresh lookup
    CTexture *tex = CTexture::CreateFromFile("cgrp\\card.png", 12, 0, false);
    CTexture *again = CTexture::CreateFromFile("cgrp\\card.png", 14, 0, false);
    FUZZ_CHECK(tex == again);
    ReleaseTexture(again);
    ReleaseTexture(tex);
    return 0;
}
