// snd_out.cpp -- the --audio-out file: the mix of each game frame appended
// to a 44100 Hz 16-bit stereo WAV, whose header counts what was written
// once the file is closed.
#include "outfile.h"
#include "snd_local.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace snd {
namespace {

OutputFile *outFile = nullptr;   // the --audio-out file, when there is one
uint64_t outFrames = 0;

void Put32(uint8_t *p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

}  // namespace

void WavHeader(uint8_t h[44], uint64_t frames) {
    const uint32_t data = static_cast<uint32_t>(std::min<uint64_t>(frames * 4, 0xFFFFFFFFull - 36));
    std::memcpy(h, "RIFF\0\0\0\0WAVEfmt \x10\0\0\0\x01\0\x02\0", 24);
    Put32(h + 4, 36 + data);
    Put32(h + 24, kRate);
    Put32(h + 28, kRate * 4);
    std::memcpy(h + 32, "\x04\0\x10\0data", 8);
    Put32(h + 40, data);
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
