// userfile.cpp -- the settings file on Windows: where it lives, and a save
// that never leaves it half written.
#include "host.h"
#include "internal.h"
#include "wide.h"

#include <windows.h>

#include <io.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

// The folder is chosen once: the root (a portable copy beside its program)
// when it can be written, else (and always for an installed game) the
// user's %APPDATA%\Velmora.
static bool Writable(const std::string &dir) {
    // _waccess tells nothing of folders' permissions: a file made and removed does.
    const std::wstring probe = Widen(dir + ".velmora-probe" + std::to_string(HostProcessId()));
    HANDLE h = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

static std::string UserDir() {
    static std::string dir;
    static bool chosen;
    if (chosen) return dir;
    chosen = true;
    dir = RootDir();
    if (InstalledLayout() || !Writable(dir)) {
        const std::string pref = PreferenceDir();
        if (!pref.empty()) dir = pref;
    }
    return dir;
}

// A save that was cut off leaves its temporary file, named after the
// process that made it.  Those of processes that are gone are removed when
// the game reads the file at start-up; another copy running in the same
// folder keeps its own.
static void RemoveStaleTemporaries(const std::string &dir, const std::string &name) {
    const std::string prefix = name + ".tmp";
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(Widen(dir + prefix + "*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const std::string file = Narrow(found.cFileName);
        if (file.size() <= prefix.size() || file.compare(0, prefix.size(), prefix) != 0) continue;
        if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
        const std::string digits = file.substr(prefix.size());
        if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
        const long pid = std::strtol(digits.c_str(), nullptr, 10);
        if (pid <= 0 || pid == HostProcessId() || HostProcessRunning(pid)) continue;
        DeleteFileW(Widen(dir + file).c_str());
    } while (FindNextFileW(find, &found));
    FindClose(find);
}

int ReadUserFile(const char *name, void *buf, int size) {
    const std::string path = UserDir() + name;
    RemoveStaleTemporaries(UserDir(), name);
    int got = -1;
    // A folder or device of that name counts as no file at all.
    const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        const int fd = HostOpenRead(path);
        if (fd >= 0) {
            int done = 0;
            char *p = static_cast<char *>(buf);
            while (done < size) {
                const int n = _read(fd, p + done, static_cast<unsigned>(size - done));
                if (n <= 0) break;
                done += n;
            }
            got = done;
            _close(fd);
        }
    }
    if (TraceOn()) TraceCall("[\"file_read\"," + JsonString(name) + "," + std::to_string(got) + "]");
    NoteRecordsRead();
    return got;
}

std::string UserFilePath(const char *name) { return UserDir() + name; }

// The temporary file is always made new: a leftover of a process that had
// this number before is removed first, never written through.
static int CreateTemporary(const std::string &tmp) {
    int fd = HostCreateNew(tmp);
    if (fd < 0 && errno == EEXIST && DeleteFileW(Widen(tmp).c_str())) fd = HostCreateNew(tmp);
    return fd;
}

int WriteUserFile(const char *name, const void *buf, int size) {
    const std::string path = UserDir() + name;
    const std::string tmp = path + ".tmp" + std::to_string(HostProcessId());
    int written = -1;
    // A read-only file stays as it is, as it would if it were opened for
    // writing; the replace below would otherwise put a new one in its place.
    const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
    const bool mayWrite = attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_READONLY);
    const int fd = mayWrite ? CreateTemporary(tmp) : -1;
    if (fd >= 0) {
        const char *p = static_cast<const char *>(buf);
        int done = 0;
        while (done < size) {
            const int n = _write(fd, p + done, static_cast<unsigned>(size - done));
            if (n <= 0) break;
            done += n;
        }
        const bool whole = done == size && HostSync(fd);
        const bool closed = _close(fd) == 0;
        // Only a whole file replaces the old one.
        if (whole && closed && HostReplace(tmp, path)) written = size;
        else DeleteFileW(Widen(tmp).c_str());
    }
    if (written < 0) std::fprintf(stderr, "velmora: could not save %s\n", path.c_str());
    if (TraceOn()) TraceCall("[\"file_write\"," + JsonString(name) + "," + std::to_string(written) + "]");
    return written;
}
