// outfile.h -- the files a run writes besides user.dat: the trace, the
// recording, the sound and the screenshots.
//
// Each is opened at start-up, so that a name that cannot be written ends
// the run before it begins.  A regular file is written as FILE.partial and
// takes its own name only once it is complete: a run that failed or was
// killed leaves FILE.partial, never a cut file that looks whole.  A pipe or
// a device (a FIFO, /dev/stdout, /dev/null) is written in place.  Every
// write, flush and close is checked; the first failure of a file says so in
// one line naming it, the file takes no more writes, and the run ends with
// status 1 (its user.dat still saved).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct OutputFile {
    std::string path;       // the name asked for
    std::string writing;    // the name written: path + ".partial", or path
    FILE *file = nullptr;
    bool direct = false;    // a pipe or device, written in place
    bool failed = false;
};

// Opens the output; false (with err a line naming the file) when it cannot.
bool OutputOpen(OutputFile &out, const std::string &path, std::string &err);
bool OutputWrite(OutputFile &out, const void *data, size_t size);
// Writes bytes again at the start of the file (a header that counts what
// followed); a pipe keeps what it was sent first.
bool OutputRewriteStart(OutputFile &out, const void *data, size_t size);
// Flushes and closes; a complete regular file takes its own name.  True
// when everything written reached the file.
bool OutputClose(OutputFile &out);
// Closes without finishing: a regular file stays FILE.partial.
void OutputAbandon(OutputFile &out);
// Closes and removes what was written (a run that never began).
void OutputDiscard(OutputFile &out);
// Whether any output of the run failed.
bool OutputsFailed();

// The files of a run by role ("--trace", "records", ...), for the check
// that no output names an input or another output.  An entry whose path
// is empty is passed over.
struct RunFile {
    std::string role, path;
    bool output;
    bool folder = false;   // a folder: every file in it counts as this one,
    std::string ending = "";   // or, when set, every file in it whose name ends so
};
// "" when all is well, else the line that says which names clash.
std::string OutputClash(const std::vector<RunFile> &files);

// Encodes a picture (top row first, RGBA) as a PNG in memory.
bool EncodePng(const std::vector<uint8_t> &rgba, int width, int height, std::vector<uint8_t> &png);

// The --audio-out file, opened at start-up and written by the mixer.
extern OutputFile g_audioOutput;
