// files.cpp -- the executable's folder, the preference folder and the
// single-instance lock.
#include "internal.h"

#include <SDL.h>

#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

// ---------------------------------------------------------------------------
// The folder the program was started from, with a trailing slash.  Falls
// back to the working folder ("./") when the system cannot tell.
// ---------------------------------------------------------------------------

std::string ExecutableDir() {
    std::string path;
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) path.assign(buf, static_cast<size_t>(n));
    const size_t cut = path.find_last_of('/');
    if (cut == std::string::npos) return "./";
    return path.substr(0, cut + 1);
}

// The user's preference folder for the game, made if need be, with a
// trailing slash; empty when there is none.
std::string PreferenceDir() {
    // An empty XDG_DATA_HOME means the default, not the root of the disk.
    if (const char *x = getenv("XDG_DATA_HOME"); x && !*x) unsetenv("XDG_DATA_HOME");
    std::string dir;
    if (char *pref = SDL_GetPrefPath("", "velmora")) {
        dir = pref;
        SDL_free(pref);
    }
    return dir;
}

// ---------------------------------------------------------------------------
// Single-instance lock, keyed on the application name.  The lock is an
// flock on a file in the user's runtime folder (or /tmp), held for the life
// of the process; the system drops it when the process ends, however it
// ends, so a crashed copy never leaves the game locked out.
// ---------------------------------------------------------------------------


// The file name: the application name with anything but letters, digits,
// '-' and '_' turned into '_', so a name never reaches outside the folder.
static std::string LockPath(const char *name) {
    std::string dir;
    if (const char *run = std::getenv("XDG_RUNTIME_DIR"); run && *run) {
        dir = run;
    } else {
        // Shared /tmp: keep one lock per user.
        dir = "/tmp";
    }
    std::string base = name && *name ? name : "app";
    for (char &c : base) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!plain) c = '_';
    }
    std::string file = dir + "/" + base;
    if (dir == "/tmp") file += "-" + std::to_string(static_cast<long>(getuid()));
    return file + ".lock";
}

bool W_Lock(const char *name) {
    static int held = -1;
    if (held >= 0) return true;
    const std::string path = LockPath(name);
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // A lock file we cannot even create says nothing about other copies:
    // run without the lock rather than refuse to start.
    if (fd < 0) return true;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool busy = errno == EWOULDBLOCK;
        close(fd);
        return !busy;
    }
    held = fd;   // kept open, so locked, until the process ends
    return true;
}
