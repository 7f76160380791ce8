// sys.h -- what the platform layer asks of the operating system, where
// POSIX systems and Windows differ.  First the files a run keeps and the
// ends that come from outside: where the records live, a save no ending can
// tear, the locks that keep two runs off one set of records, and the
// handlers of signals.  Then the plain calls of the other shared files
// (Host*): files made, replaced and told apart, the process's number, the
// clock the frames are paced on, loading a library, where soundfonts lie,
// the GL probe and the sound device's signs.  Backend-free: each system
// defines these once (posix/, win32/); nothing here names a library.
// Paths are UTF-8 everywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------
// Folders
// ---------------------------------------------------------------------------

// The folder the program was started from, with a trailing slash; "./"
// when the system cannot tell.
std::string ExecutableDir();
// The user's preference folder for the game, made if need be (only the
// user may write it), with a trailing slash; "" when the user has none (no
// home folder at all).  Never the program's folder.
std::string PreferenceDir();

// ---------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------

// The file path names once its links are followed; path itself when it is
// no link or its link leads nowhere.  The user files are resolved once at
// start, so a save goes to the link's target, in the target's folder, and
// leaves the link as it is.
std::string ResolveLinks(const std::string &path);

enum SaveResult {
    SAVE_DONE,        // path replaced whole
    SAVE_IN_PLACE,    // path could not be replaced (a file mounted on its
                      // own): rewritten in place and flushed; only this can tear
    SAVE_READ_ONLY,   // the user made path read-only: left as it is
    SAVE_FAILED,      // nothing written (a full disk, a folder of that name):
                      // the old file stays whole
};
// Saves size bytes as path: into a temporary file beside it that is always
// made new (never opened through a link, never a pipe), flushed to the
// disk, then renamed over path, keeping its permissions.  why: a short
// reason for the line that says so, set unless SAVE_DONE.
SaveResult SaveFile(const std::string &path, const void *data, size_t size, std::string *why);
// Removes the temporary files that saves of path cut off by a kill left
// behind, those of processes that are gone (another copy keeps its own).
void RemoveStaleTemporaries(const std::string &path);

// ---------------------------------------------------------------------------
// Locks, each held until the process ends, however it ends (the system
// drops it): a crashed copy never locks the game out.
// ---------------------------------------------------------------------------

enum LockResult {
    LOCK_TAKEN,
    LOCK_BUSY,       // another copy holds it
    LOCK_UNUSABLE,   // it cannot be made (why says where and why)
};
// One window per user and application name, whatever its root: a lock in
// a folder only the user can write, never a shared one.
LockResult LockInstance(const std::string &appName, std::string *why);
// One run per records file: a lock beside it (recordsPath + ".lock"), taken
// before the records are read by every run that will write them.
LockResult LockRecords(const std::string &recordsPath, std::string *why);

// ---------------------------------------------------------------------------
// Ends from outside (ending.cpp): signals and a lost display.
// ---------------------------------------------------------------------------

// The end signals (SIGTERM, SIGINT, SIGHUP on POSIX) end the run as the
// close box does; a second one within 2 s of the first is the same request
// sent again and is ignored, a later one ends the run at once.  A closed
// pipe or output is a failed write, never an end.
void InstallEndHandlers();
void NoteRecordsRead();          // the records have been read: a signal now ends the run as the close box does
bool EndSignalled();             // an end signal came: the ending has begun, and no longer waits on the display
void StartEndWatcher();          // a window's event wait is woken by a signal
[[noreturn]] void EndOnLostDisplay();   // saves the records and leaves at once

// ---------------------------------------------------------------------------
// The system's plain calls (posix/host.cpp, host_desktop.cpp, audio_host.cpp;
// win32/host.cpp)
// ---------------------------------------------------------------------------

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
