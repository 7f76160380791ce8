// host.h -- what the shared platform files ask of the operating system where
// POSIX systems and Windows differ: files made, replaced and told apart,
// the process's number, the clock the frames are paced on, loading a
// library, where soundfonts lie, and the GL probe.  No backend's header is
// needed to use it.  Defined in posix/host.cpp and win32/host.cpp.  Paths
// are UTF-8 everywhere.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A descriptor for reading an existing file, in binary, not inherited by
// programs the game starts; -1 with errno set.
int HostOpenRead(const std::string &path);

// A descriptor for writing a file made new (an existing name fails), in
// binary, not inherited; -1 with errno set.
int HostCreateNew(const std::string &path);

// The same, but an existing file of that name is emptied and written.
int HostCreateOrTruncate(const std::string &path);

// The descriptor's data is on the disk.
bool HostSync(int fd);

// The file `from` takes the name `to` in one step, replacing a file that
// has it; errno set when it fails.
bool HostReplace(const std::string &from, const std::string &to);

// What stands for an existing file: the same text for two names of one
// file, "" for a character device (a terminal, the null device), which any
// number of outputs may share.  False when there is no such file.
bool HostFileIdentity(const std::string &path, std::string *id);

long HostProcessId();

// A process of that number is running (ours or another user's).
bool HostProcessRunning(long pid);

// A monotonic clock in ns, and a sleep until a time on it.
int64_t HostNowNs();
void HostSleepUntilNs(int64_t target);

// A shared library loaded for good, or null with *why saying what failed;
// a function of it, or null.
void *HostLoadLibrary(const char *file, std::string *why);
void *HostLibraryFunction(void *library, const char *name);

// The file name of the synthesiser's library.
const char *HostFluidSynthLibrary();

// The folder the game looks for a soundfont in, with a trailing slash.
std::string HostSoundfontDir();

// The system may have a GPU driver for GL (a DRI render node on Linux).
bool HostMayHaveGpu();

// The GL_RENDERER of a context on a hidden window, asked so that whatever
// the driver loads stays out of the game where the system allows; "" when
// there is none, or no answer within a few seconds.
std::string HostProbeGlRenderer();

// The sound device (sdl/snd_dma.cpp): why none opened, in the words a
// player can act on; one number that changes when a sound server or card
// appears; and the first attempt to open one, made without the system's
// own complaints on standard error.
std::string HostNoAudioCause(const char *sdlError);
uint64_t HostAudioSigns();
bool HostOpenAudioQuietly(bool othersRunning, bool (*tryOpen)(std::string *why), std::string *why);

// A display the window can open on may be there.
bool HostDisplayNamed();

// A line that stops the run, already written to standard error, shown
// where the player sees it when standard error goes nowhere (a window
// program started from the desktop); nothing more on a terminal.
void HostShowStopLine(const std::string &line);
