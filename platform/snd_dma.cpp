// snd_dma.cpp -- where the mix goes: SDL's audio device in the window, the
// --audio-out WAV file headless.
#include "outfile.h"
#include "snd_local.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace snd {
namespace {

// Device buffer: 1024 sample frames, 23 ms.  Under a real sound server on
// a loaded machine 512 underran (docs/audio.md has the count).
constexpr int kDeviceSamples = 1024;

// The mixer's lock, held by the callback while it mixes and by the game
// thread while it changes a table.  Ours rather than SDL's device lock, so
// that it outlives any device and a std::mutex's destructor does nothing.
std::mutex mixMutex;
bool stopped = false;   // the process is ending: the callback only fills silence

SDL_AudioDeviceID device = 0;
bool audioViaSubsystem = false;   // false: the dummy driver, started by hand
OutputFile *outFile = nullptr;   // the --audio-out file, when there is one
uint64_t outFrames = 0;

void SDLCALL DeviceCallback(void *, Uint8 *stream, int len) {
    std::lock_guard<std::mutex> g(mixMutex);
    if (stopped)
        std::memset(stream, 0, size_t(len));
    else
        Mix(reinterpret_cast<int16_t *>(stream), len / 4);
}

SDL_AudioDeviceID OpenDefault() {
    SDL_AudioSpec want{}, have{};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kDeviceSamples;
    want.callback = DeviceCallback;
    return SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
}

void Put32(uint8_t *p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

void WavHeader(uint8_t h[44], uint64_t frames) {
    const uint32_t data = static_cast<uint32_t>(std::min<uint64_t>(frames * 4, 0xFFFFFFFFull - 36));
    std::memcpy(h, "RIFF\0\0\0\0WAVEfmt \x10\0\0\0\x01\0\x02\0", 24);
    Put32(h + 4, 36 + data);
    Put32(h + 24, kRate);
    Put32(h + 28, kRate * 4);
    std::memcpy(h + 32, "\x04\0\x10\0data", 8);
    Put32(h + 40, data);
}

}  // namespace

void Lock() { mixMutex.lock(); }
void Unlock() { mixMutex.unlock(); }

void StopMixing() {
    std::lock_guard<std::mutex> g(mixMutex);
    stopped = true;
}

bool Stopped() { return stopped; }

bool DeviceOpen() { return device != 0; }

void OpenDevice() {
    // On a machine without a sound card the ALSA library explains so at
    // length on standard error; our own line below says it once.
    std::fflush(stderr);
    const int savedErr = dup(2), devNull = open("/dev/null", O_WRONLY);
    if (savedErr >= 0 && devNull >= 0) dup2(devNull, 2);
    audioViaSubsystem = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (audioViaSubsystem) device = OpenDefault();
    std::fflush(stderr);
    if (savedErr >= 0 && devNull >= 0) dup2(savedErr, 2);
    if (savedErr >= 0) close(savedErr);
    if (devNull >= 0) close(devNull);
    if (!device) {
        // No sound card (or no sound server): run the same mixer on SDL's
        // dummy driver, which consumes the sound without playing it.
        std::fprintf(stderr, "velmora: no audio device (%s); running without sound\n",
                     SDL_GetError());
        if (audioViaSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        SDL_AudioQuit();
        audioViaSubsystem = false;
        if (SDL_AudioInit("dummy") == 0) device = OpenDefault();
    }
    if (device) SDL_PauseAudioDevice(device, 0);
}

void CloseDevice() {
    if (device) SDL_CloseAudioDevice(device);
    device = 0;
    if (audioViaSubsystem)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    else
        SDL_AudioQuit();
    audioViaSubsystem = false;
}

// The file is opened at start-up by the run (outfile.cpp), or here when
// the mixer runs on its own.
bool OpenOutFile(const std::string &path) {
    outFrames = 0;
    std::string err;
    if (!g_audioOutput.file && !OutputOpen(g_audioOutput, path, err)) {
        std::fprintf(stderr, "velmora: cannot write %s\n", err.c_str());
        return false;
    }
    outFile = &g_audioOutput;
    uint8_t h[44];
    WavHeader(h, 0);
    OutputWrite(*outFile, h, sizeof h);
    return true;
}

bool OutFileOpen() { return outFile != nullptr; }

void WriteOut(const int16_t *samples, int frames) {
    OutputWrite(*outFile, samples, 4 * size_t(frames));
    outFrames += uint64_t(frames);
}

void CloseOutFile() {
    if (!outFile) return;
    uint8_t h[44];
    WavHeader(h, outFrames);
    OutputRewriteStart(*outFile, h, sizeof h);
    OutputClose(*outFile);
    outFile = nullptr;
}

}  // namespace snd
