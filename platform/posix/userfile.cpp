// userfile.cpp -- the settings file: where it lives, and a save that never
// leaves it half written.
#include "internal.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

// The folder is chosen once: the root when it can be written, else (and
// always for an installed game) the user's preference folder.
static std::string UserDir() {
    static std::string dir;
    static bool chosen;
    if (chosen) return dir;
    chosen = true;
    dir = RootDir();
    if (InstalledLayout() || access(dir.c_str(), W_OK) != 0) {
        const std::string pref = PreferenceDir();
        if (!pref.empty()) dir = pref;
    }
    return dir;
}

// A save that was cut off by a kill leaves its temporary file, named after
// the process that made it.  Those of processes that are gone are removed
// when the game reads the file at start-up; another copy running in the
// same folder keeps its own.
static void RemoveStaleTemporaries(const std::string &dir, const std::string &name) {
    DIR *d = opendir(dir.c_str());
    if (!d) return;
    const std::string prefix = name + ".tmp";
    while (const dirent *e = readdir(d)) {
        const std::string file = e->d_name;
        if (file.size() <= prefix.size() || file.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string digits = file.substr(prefix.size());
        if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
        const long pid = std::strtol(digits.c_str(), nullptr, 10);
        if (pid <= 0 || pid == getpid() || kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        struct stat st;
        if (lstat((dir + file).c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) unlink((dir + file).c_str());
    }
    closedir(d);
}

int ReadUserFile(const char *name, void *buf, int size) {
    const std::string path = UserDir() + name;
    RemoveStaleTemporaries(UserDir(), name);
    int got = -1;
    struct stat st;
    // A folder or device of that name counts as no file at all.
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        if (FILE *f = std::fopen(path.c_str(), "rb")) {
            got = static_cast<int>(std::fread(buf, 1, static_cast<size_t>(size), f));
            std::fclose(f);
        }
    }
    if (TraceOn()) TraceCall("[\"file_read\"," + JsonString(name) + "," + std::to_string(got) + "]");
    NoteRecordsRead();
    return got;
}

std::string UserFilePath(const char *name) { return UserDir() + name; }

// The temporary file is always made new: whatever already has its name (a
// link, a pipe, a leftover of a process that had this number before) is
// never opened, only removed, so the save can neither write through a link
// nor wait on a pipe.
static int CreateTemporary(const std::string &tmp) {
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = open(tmp.c_str(), flags, 0644);
    if (fd < 0 && errno == EEXIST && unlink(tmp.c_str()) == 0) fd = open(tmp.c_str(), flags, 0644);
    return fd;
}

int WriteUserFile(const char *name, const void *buf, int size) {
    const std::string path = UserDir() + name;
    const std::string tmp = path + ".tmp" + std::to_string(getpid());
    int written = -1;
    // A file we may not write (mode 000 or 444) stays as it is, as it would
    // if it were opened for writing; the rename below would replace it.
    const bool mayWrite = access(path.c_str(), W_OK) == 0 || errno == ENOENT;
    const int fd = mayWrite ? CreateTemporary(tmp) : -1;
    if (fd >= 0) {
        const char *p = static_cast<const char *>(buf);
        int done = 0;
        while (done < size) {
            const ssize_t n = write(fd, p + done, static_cast<size_t>(size - done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<int>(n);
        }
        const bool whole = done == size && fsync(fd) == 0;
        const bool closed = close(fd) == 0;
        // Only a whole file replaces the old one.
        if (whole && closed && rename(tmp.c_str(), path.c_str()) == 0) written = size;
        else unlink(tmp.c_str());
    }
    if (written < 0) std::fprintf(stderr, "velmora: could not save %s\n", path.c_str());
    if (TraceOn()) TraceCall("[\"file_write\"," + JsonString(name) + "," + std::to_string(written) + "]");
    return written;
}
