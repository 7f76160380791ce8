// save.cpp -- saving a file so that no ending can tear it, the temporary
// files a kill leaves, links, and the records lock (POSIX; the browser's
// file system too).
#include "../sys.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

static void SplitPath(const std::string &path, std::string *dir, std::string *name) {
    const size_t cut = path.find_last_of('/');
    *dir = cut == std::string::npos ? "./" : path.substr(0, cut + 1);
    *name = cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string ResolveLinks(const std::string &path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char buf[PATH_MAX];
    // A link that leads nowhere is left for the save to replace.
    if (!realpath(path.c_str(), buf)) return path;
    return buf;
}

// A save that was cut off by a kill leaves its temporary file, named after
// the process that made it.  Those of processes that are gone are removed;
// another copy running in the same folder keeps its own.
void RemoveStaleTemporaries(const std::string &path) {
    std::string dir, name;
    SplitPath(path, &dir, &name);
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

// The temporary file is always made new: whatever already has its name (a
// link, a pipe, a leftover of a process that had this number before) is
// never opened, only removed, so the save can neither write through a link
// nor wait on a pipe.
static int CreateTemporary(const std::string &tmp, mode_t mode) {
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = open(tmp.c_str(), flags, mode);
    if (fd < 0 && errno == EEXIST && unlink(tmp.c_str()) == 0) fd = open(tmp.c_str(), flags, mode);
    return fd;
}

static bool WriteAll(int fd, const void *data, size_t size) {
    const char *p = static_cast<const char *>(data);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = write(fd, p + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// The rename is on the disk once the folder is.
static void SyncFolder(const std::string &path) {
    std::string dir, name;
    SplitPath(path, &dir, &name);
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)fsync(fd);
    close(fd);
}

// A file that cannot be replaced (a single file mounted over its name):
// the same bytes written over it, then cut to their length and flushed.
// The one save that a kill in the middle can tear.
static bool WriteInPlace(const std::string &path, const void *data, size_t size) {
    const int fd = open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && WriteAll(fd, data, size) &&
              ftruncate(fd, static_cast<off_t>(size)) == 0 && fsync(fd) == 0;
    const int err = errno;
    if (close(fd) != 0) ok = false;
    errno = err;
    return ok;
}

SaveResult SaveFile(const std::string &path, const void *data, size_t size, std::string *why) {
    auto failed = [&](const std::string &reason) {
        if (why) *why = reason;
        return SAVE_FAILED;
    };
    struct stat st;
    const bool exists = lstat(path.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) return failed(std::strerror(errno));
    if (exists && S_ISDIR(st.st_mode)) return failed("a folder has its name");
    if (exists && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return failed("not a regular file");
    // A file the user made read-only (mode 444, or one we may not write)
    // stays as it is, even for root, who could write it anyway: the
    // rename below would replace it.
    if (exists && S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0) {
        if (why) *why = "it is read-only";
        return SAVE_READ_ONLY;
    }
    if (exists && S_ISREG(st.st_mode) && access(path.c_str(), W_OK) != 0) {
        if (why) *why = std::string("it may not be written (") + std::strerror(errno) + ")";
        return SAVE_READ_ONLY;
    }
    const mode_t mode = exists && S_ISREG(st.st_mode) ? (st.st_mode & 07777) : 0644;
    const std::string tmp = path + ".tmp" + std::to_string(getpid());
    const int fd = CreateTemporary(tmp, mode);
    if (fd < 0) return failed(std::strerror(errno));
    // The old file's permissions, whatever the umask.
    if (exists && S_ISREG(st.st_mode)) (void)fchmod(fd, mode);
    bool ok = WriteAll(fd, data, size) && fsync(fd) == 0;
    int err = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    // Only a whole file replaces the old one.
    if (!ok) {
        unlink(tmp.c_str());
        return failed(std::strerror(err));
    }
    if (rename(tmp.c_str(), path.c_str()) == 0) {
        SyncFolder(path);
        return SAVE_DONE;
    }
    err = errno;
    unlink(tmp.c_str());
    if ((err == EBUSY || err == EXDEV) && exists && S_ISREG(st.st_mode)) {
        if (!WriteInPlace(path, data, size)) return failed(std::strerror(errno));
        if (why) *why = "it cannot be replaced (a file mounted on its own); written in place";
        return SAVE_IN_PLACE;
    }
    return failed(std::strerror(err));
}

// ---------------------------------------------------------------------------
// The records lock: an flock on a file beside the records, kept open (so
// locked) until the process ends.
// ---------------------------------------------------------------------------

LockResult LockRecords(const std::string &recordsPath, std::string *why) {
    static int held = -1;
    if (held >= 0) return LOCK_TAKEN;
    const std::string path = recordsPath + ".lock";
    // Never through a link, never waiting on a pipe.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (why) *why = "cannot make the records lock " + path + " (" + std::strerror(errno) + ")";
        return LOCK_UNUSABLE;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        if (why) *why = "cannot make the records lock " + path + " (not a regular file)";
        return LOCK_UNUSABLE;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        close(fd);
        if (err == EWOULDBLOCK) {
            if (why) *why = "another copy of the game is using the records " + recordsPath;
            return LOCK_BUSY;
        }
        if (why) *why = "cannot lock the records " + path + " (" + std::strerror(err) + ")";
        return LOCK_UNUSABLE;
    }
    held = fd;
    return LOCK_TAKEN;
}
