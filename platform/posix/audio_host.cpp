// audio_host.cpp -- sys.h's sound device on Linux: why no device opens,
// the signs of a sound server or card appearing, and ALSA kept quiet.
#include "sys.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// ALSA's library explains a missing card at length on standard error, on
// every attempt; SDL's own error says enough.  Its handler is set once,
// through the library SDL has loaded.
extern "C" void QuietAlsa(const char *, int, const char *, int, const char *, ...) {}
void HushAlsa(bool load = false) {
    using Handler = void (*)(const char *, int, const char *, int, const char *, ...);
    using SetHandler = int (*)(Handler);
    if (void *lib = dlopen("libasound.so.2", RTLD_LAZY | (load ? 0 : RTLD_NOLOAD)))
        if (auto set = reinterpret_cast<SetHandler>(dlsym(lib, "snd_lib_error_set_handler")))
            set(QuietAlsa);
}

bool Exists(const std::string &path) { return access(path.c_str(), F_OK) == 0; }

// The user's runtime folder, where a sound server's socket lives.
std::string RuntimeDir() {
    if (const char *x = std::getenv("XDG_RUNTIME_DIR"); x && *x) return x;
    return "/run/user/" + std::to_string(getuid());
}

}  // namespace

// Why no device opened, in the words a player can act on.
std::string HostNoAudioCause(const char *sdlError) {
    if (const char *forced = std::getenv("SDL_AUDIODRIVER"); forced && *forced)
        return std::string("SDL_AUDIODRIVER=") + forced + ": " + sdlError;
    const std::string runtime = RuntimeDir();
    std::string server;
    if (const char *ps = std::getenv("PULSE_SERVER"); ps && *ps) {
        // A socket named there that is not there is a server that is not running.
        const std::string named = std::strncmp(ps, "unix:", 5) == 0 ? ps + 5 : ps;
        if (named[0] != '/' || Exists(named)) server = ps;
    } else if (Exists(runtime + "/pulse/native"))
        server = runtime + "/pulse/native";
    else if (Exists(runtime + "/pipewire-0"))
        server = runtime + "/pipewire-0";
    bool card = false;
    if (DIR *d = opendir("/dev/snd")) {
        while (dirent *e = readdir(d))
            if (std::strncmp(e->d_name, "pcmC", 4) == 0 && e->d_name[std::strlen(e->d_name) - 1] == 'p')
                card = true;
        closedir(d);
    }
    if (!server.empty()) return "the sound server at " + server + " does not take a stream: " + sdlError;
    if (card) return std::string("no sound server is running and the sound card does not open: ") + sdlError;
    return "no sound server is running and there is no sound card";
}

// The places a sound server or a card shows up, as one number that changes
// when one of them does: a socket made or made again (a server started,
// restarted), a device node added.  A few stat calls: cheap enough to look
// every second where opening a device is not.
uint64_t HostAudioSigns() {
    const std::string runtime = RuntimeDir();
    std::vector<std::string> places = {runtime + "/pulse/native", runtime + "/pipewire-0",
                                       "/run/pulse/native", "/dev/snd"};
    if (const char *r = std::getenv("PULSE_RUNTIME_PATH"); r && *r) places.push_back(std::string(r) + "/native");
    if (const char *ps = std::getenv("PULSE_SERVER"); ps && *ps) {
        const std::string named = std::strncmp(ps, "unix:", 5) == 0 ? ps + 5 : ps;
        if (!named.empty() && named[0] == '/') places.push_back(named);
    }
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint64_t v) {
        for (int i = 0; i < 8; ++i) h = (h ^ ((v >> (8 * i)) & 0xFF)) * 1099511628211ull;
    };
    for (const std::string &p : places) {
        struct stat st;
        if (stat(p.c_str(), &st) != 0) {
            mix(0);
            continue;
        }
        mix(uint64_t(st.st_ino));
        mix(uint64_t(st.st_mtim.tv_sec) * 1000000000ull + uint64_t(st.st_mtim.tv_nsec));
        mix(uint64_t(st.st_ctim.tv_sec) * 1000000000ull + uint64_t(st.st_ctim.tv_nsec));
    }
    return h;
}

// The first attempt is made with ALSA's complaints sent to /dev/null (its
// handler is set only once SDL has loaded the library), unless another
// thread may be saying something: then the handler is set first, through
// the library SDL is about to load.
bool HostOpenAudioQuietly(bool othersRunning, bool (*tryOpen)(std::string *why), std::string *why) {
    if (othersRunning) HushAlsa(true);
    std::fflush(stderr);
    const int savedErr = othersRunning ? -1 : dup(2);
    const int devNull = othersRunning ? -1 : open("/dev/null", O_WRONLY);
    if (savedErr >= 0 && devNull >= 0) dup2(devNull, 2);
    const bool playing = tryOpen(why);
    HushAlsa();
    std::fflush(stderr);
    if (savedErr >= 0 && devNull >= 0) dup2(savedErr, 2);
    if (savedErr >= 0) close(savedErr);
    if (devNull >= 0) close(devNull);
    return playing;
}
