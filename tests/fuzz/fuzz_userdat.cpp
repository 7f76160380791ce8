// The settings file: any bytes as user.dat, read the way the game reads it
// at start, then saved back.  Whole fields must come through unchanged, the
// fields a short file does not cover must stay at their start-up value, and
// the save must always be the 18 bytes of what is in memory.
#include "fuzz_support.h"

#include "app/settings.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz::MakeRoot({});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::Put("user.dat", data, size);
    // The start-up values: all zero.
    BgmVolume = SeVolume = 0;
    std::memset(TotalResults, 0, sizeof TotalResults);
    std::memset(ComboRecord, 0, sizeof ComboRecord);
    LoadUserData();

    // What each field should hold: its bytes when the file covers it whole.
    uint8_t want[18] = {};
    for (size_t at = 0; at < 18; at += at < 2 ? 1 : 2) {
        const size_t len = at < 2 ? 1 : 2;
        if (size >= at + len) std::memcpy(want + at, data + at, len);
    }
    FUZZ_CHECK(BgmVolume == static_cast<int8_t>(want[0]));
    FUZZ_CHECK(SeVolume == static_cast<int8_t>(want[1]));
    for (int i = 0; i < 3; ++i)
        FUZZ_CHECK(TotalResults[i] == static_cast<int16_t>(want[2 + 2 * i] | want[3 + 2 * i] << 8));
    for (int i = 0; i < 5; ++i)
        FUZZ_CHECK(ComboRecord[i] == static_cast<int16_t>(want[8 + 2 * i] | want[9 + 2 * i] << 8));

    SaveUserData();
    std::ifstream f(fuzz::Root() + "user.dat", std::ios::binary);
    const std::vector<char> saved((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    FUZZ_CHECK(saved.size() == 18);
    FUZZ_CHECK(std::memcmp(saved.data(), want, 18) == 0);
    return 0;
}
