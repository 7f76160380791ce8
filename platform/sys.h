// sys.h -- what the platform layer asks of the operating system for the
// files a run keeps and for the ends that come from outside: where the
// records live, a save no ending can tear, the locks that keep two runs off
// one set of records, and the handlers of signals.  Backend-free: each
// system defines these once (posix/, win32/); nothing here names a library.
#pragma once

#include <cstddef>
#include <string>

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
