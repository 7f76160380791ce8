// userdat.cpp -- user.dat: both volumes, the all-time results and the combo
// records, 18 bytes, little-endian, no header.
#include "app/settings.h"
#include "platform/platform.h"

int8_t BgmVolume;
int8_t SeVolume;
int16_t TotalResults[3];
int16_t ComboRecord[5];

static constexpr int USER_DAT_SIZE = 18;

// A short file leaves the fields it does not cover whole as they were.
static void Get16(const uint8_t *buf, int got, int at, int16_t &field) {
    if (got >= at + 2) field = static_cast<int16_t>(buf[at] | (buf[at + 1] << 8));
}

static void Put16(uint8_t *buf, int at, int16_t v) {
    buf[at] = static_cast<uint8_t>(v & 0xFF);
    buf[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

void LoadUserData() {
    uint8_t buf[USER_DAT_SIZE] = {};
    const int got = ReadUserFile("user.dat", buf, USER_DAT_SIZE);
    if (got < 0) {
        BgmVolume = 100;
        SeVolume = 100;
        return;
    }
    // No value is checked: a volume byte above 127 reads as negative.
    if (got >= 1) BgmVolume = static_cast<int8_t>(buf[0]);
    if (got >= 2) SeVolume = static_cast<int8_t>(buf[1]);
    for (int i = 0; i < 3; ++i) Get16(buf, got, 2 + 2 * i, TotalResults[i]);
    for (int i = 0; i < 5; ++i) Get16(buf, got, 8 + 2 * i, ComboRecord[i]);
}

void SaveUserData() {
    uint8_t buf[USER_DAT_SIZE];
    buf[0] = static_cast<uint8_t>(BgmVolume);
    buf[1] = static_cast<uint8_t>(SeVolume);
    for (int i = 0; i < 3; ++i) Put16(buf, 2 + 2 * i, TotalResults[i]);
    for (int i = 0; i < 5; ++i) Put16(buf, 8 + 2 * i, ComboRecord[i]);
    WriteUserFile("user.dat", buf, USER_DAT_SIZE);
}
