// userfile.cpp -- the settings file: where it lives, and a save that never
// leaves it half written.
#include "internal.h"

#include <SDL.h>

#include <fcntl.h>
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
        // An empty XDG_DATA_HOME means the default, not the root of the disk.
        if (const char *x = getenv("XDG_DATA_HOME"); x && !*x) unsetenv("XDG_DATA_HOME");
        if (char *pref = SDL_GetPrefPath("", "velmora")) {
            dir = pref;
            SDL_free(pref);
        }
    }
    return dir;
}

int ReadUserFile(const char *name, void *buf, int size) {
    const std::string path = UserDir() + name;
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
    return got;
}

int WriteUserFile(const char *name, const void *buf, int size) {
    const std::string path = UserDir() + name;
    const std::string tmp = path + ".tmp" + std::to_string(getpid());
    int written = -1;
    // A file we may not write (mode 000 or 444) stays as it is, as it would
    // if it were opened for writing; the rename below would replace it.
    const bool mayWrite = access(path.c_str(), W_OK) == 0 || errno == ENOENT;
    const int fd = mayWrite ? open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644) : -1;
    if (fd >= 0) {
        const char *p = static_cast<const char *>(buf);
        int done = 0;
        while (done < size) {
            const ssize_t n = write(fd, p + done, static_cast<size_t>(size - done));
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
