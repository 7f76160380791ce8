// folders.cpp -- the executable's folder, the user's preference folder and
// the single-instance lock (POSIX desktops).
#include "../sys.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

std::string ExecutableDir() {
    std::string path;
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) path.assign(buf, static_cast<size_t>(n));
    const size_t cut = path.find_last_of('/');
    if (cut == std::string::npos) return "./";
    return path.substr(0, cut + 1);
}

// The environment's home, else the account's (a game started by cron or a
// service has no HOME); "" when neither names a folder.
static std::string HomeDir() {
    if (const char *h = std::getenv("HOME"); h && *h == '/') return h;
    if (const passwd *pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir == '/') return pw->pw_dir;
    return "";
}

// Makes each missing folder of path (a trailing slash) for the user alone.
static bool MakeFolders(const std::string &path) {
    for (size_t at = 1; at < path.size(); ++at) {
        if (path[at] != '/') continue;
        const std::string part = path.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string PreferenceDir() {
    static std::string dir;
    static bool chosen;
    if (chosen) return dir;
    chosen = true;
    // An empty (or relative) XDG_DATA_HOME means the default, not a folder
    // under wherever the game was started.
    std::string base;
    if (const char *x = std::getenv("XDG_DATA_HOME"); x && *x == '/') base = x;
    else if (const std::string home = HomeDir(); !home.empty()) base = home + "/.local/share";
    if (base.empty()) return dir;
    const std::string want = base + "/velmora/";
    if (MakeFolders(want)) dir = want;
    return dir;
}

// ---------------------------------------------------------------------------
// Single-instance lock, keyed on the application name: an flock on a file
// in the user's runtime folder, or without one in the preference folder,
// held for the life of the process.  Either must be a folder of the user's
// that nobody else may write: in a shared one (/tmp) another user could
// hold the lock, or plant a link at its name.
// ---------------------------------------------------------------------------

static bool PrivateFolder(const std::string &dir) {
    struct stat st;
    return !dir.empty() && lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
           (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

LockResult LockInstance(const std::string &appName, std::string *why) {
    static int held = -1;
    if (held >= 0) return LOCK_TAKEN;
    std::string dir;
    if (const char *run = std::getenv("XDG_RUNTIME_DIR"); run && *run == '/' && PrivateFolder(run)) {
        dir = run;
    } else {
        dir = PreferenceDir();
        if (!dir.empty() && dir.back() == '/') dir.pop_back();
        if (!PrivateFolder(dir)) {
            if (why)
                *why = dir.empty() ? "no folder of the user's for the lock that keeps one copy running (no home folder)"
                                   : "the lock's folder " + dir + " may be written by others";
            return LOCK_UNUSABLE;
        }
    }
    // The application name with anything but letters, digits, '-' and '_'
    // turned into '_', so a name never reaches outside the folder.
    std::string base = appName.empty() ? "app" : appName;
    for (char &c : base) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_';
        if (!plain) c = '_';
    }
    const std::string path = dir + "/" + base + ".lock";
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (why) *why = "cannot make the lock " + path + " (" + std::strerror(errno) + ")";
        return LOCK_UNUSABLE;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        close(fd);
        if (err == EWOULDBLOCK) return LOCK_BUSY;
        if (why) *why = "cannot lock " + path + " (" + std::strerror(err) + ")";
        return LOCK_UNUSABLE;
    }
    held = fd;   // kept open, so locked, until the process ends
    return LOCK_TAKEN;
}
