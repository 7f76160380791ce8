// userfile.cpp -- the user files (user.dat, velmora.cfg): where they live,
// reading them, and saving them through the system's safe save.
#include "internal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <string>

// The folder is chosen once: the root when it can be written, else (and
// always for an installed game) the user's preference folder.  With
// neither (an installed game run with no home folder) there is none: the
// records are then neither read nor saved, never put in the program's
// folder.
static const std::string &UserDir() {
    static std::string dir;
    static bool chosen;
    if (chosen) return dir;
    chosen = true;
    dir = RootDir();
    if (InstalledLayout() || access(dir.c_str(), W_OK) != 0) dir = PreferenceDir();
    return dir;
}

std::string UserFilePath(const char *name) {
    // Resolved once: a link made by the user keeps leading where it led.
    static std::map<std::string, std::string> resolved;
    if (UserDir().empty()) return "";
    auto it = resolved.find(name);
    if (it == resolved.end()) it = resolved.emplace(name, ResolveLinks(UserDir() + name)).first;
    return it->second;
}

LockResult LockUserRecords(std::string *why) {
    const std::string path = UserFilePath("user.dat");
    if (path.empty()) return LOCK_TAKEN;
    return LockRecords(path, why);
}

static bool failedSave;
static std::atomic<bool> saveMade;

bool UserFilesFailed() { return failedSave; }
bool UserFilesWritten() { return saveMade; }

int ReadUserFile(const char *name, void *buf, int size) {
    const std::string path = UserFilePath(name);
    int got = -1;
    if (!path.empty()) {
        RemoveStaleTemporaries(path);
        struct stat st;
        // A folder or device of that name counts as no file at all.
        if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            if (FILE *f = std::fopen(path.c_str(), "rb")) {
                got = static_cast<int>(std::fread(buf, 1, static_cast<size_t>(size), f));
                std::fclose(f);
            }
        }
    }
    if (TraceOn()) TraceCall("[\"file_read\"," + JsonString(name) + "," + std::to_string(got) + "]");
    NoteRecordsRead();
    return got;
}

// A save that fails leaves the file as it was and says so in one line; the
// run then ends with status 1, as for any output that failed.
int WriteUserFile(const char *name, const void *buf, int size) {
    const std::string path = UserFilePath(name);
    int written = -1;
    if (path.empty()) {
        std::fprintf(stderr, "velmora: could not save %s: no folder for it (no home folder)\n", name);
    } else {
        std::string why;
        const SaveResult r = SaveFile(path, buf, size < 0 ? 0 : static_cast<size_t>(size), &why);
        if (r == SAVE_DONE || r == SAVE_IN_PLACE) written = size;
        if (r == SAVE_IN_PLACE) {
            static bool said;
            if (!said) std::fprintf(stderr, "velmora: %s: %s\n", path.c_str(), why.c_str());
            said = true;
        } else if (r == SAVE_READ_ONLY) {
            std::fprintf(stderr, "velmora: could not save %s: %s; left as it was\n", path.c_str(), why.c_str());
        } else if (r == SAVE_FAILED) {
            std::fprintf(stderr, "velmora: could not save %s (%s)\n", path.c_str(), why.c_str());
        }
    }
    if (written < 0) failedSave = true;
    saveMade = true;
    if (TraceOn()) TraceCall("[\"file_write\"," + JsonString(name) + "," + std::to_string(written) + "]");
    return written;
}
