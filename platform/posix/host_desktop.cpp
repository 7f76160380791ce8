// host_desktop.cpp -- sys.h's library loading, soundfont folder and GL
// probe on Linux and other POSIX desktops.
#include "sys.h"

#include <SDL.h>

#include <dirent.h>
#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>

void *HostLoadLibrary(const char *file, std::string *why) {
    void *lib = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        const char *e = dlerror();
        *why = e ? e : std::string(file) + " does not load";
    }
    return lib;
}

void *HostLibraryFunction(void *library, const char *name) { return dlsym(library, name); }

// The soname of Debian's libfluidsynth3, the package the game depends on.
const char *HostFluidSynthLibrary() { return "libfluidsynth.so.3"; }

std::string HostSoundfontDir() { return "/usr/share/sounds/sf2/"; }

// A DRI render node is what a GPU driver gives; without one Mesa can only
// draw on the CPU.
bool HostMayHaveGpu() {
    DIR *d = opendir("/dev/dri");
    if (!d) return false;
    bool found = false;
    while (const dirent *e = readdir(d))
        if (std::strncmp(e->d_name, "renderD", 7) == 0) found = true;
    closedir(d);
    return found;
}

// Asked of a short-lived child process, so that whatever the driver loads
// (all of LLVM, for llvmpipe) never enters this process.
std::string HostProbeGlRenderer() {
    int fds[2];
    if (pipe(fds) != 0) return "";
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return "";
    }
    if (pid == 0) {
        close(fds[0]);
        std::string name;
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            SDL_Window *w = SDL_CreateWindow("probe", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
            SDL_GLContext c = w ? SDL_GL_CreateContext(w) : nullptr;
            using GetStringFn = const unsigned char *(*)(unsigned);
            auto getString = c ? reinterpret_cast<GetStringFn>(SDL_GL_GetProcAddress("glGetString")) : nullptr;
            const unsigned char *s = getString ? getString(0x1F01 /* GL_RENDERER */) : nullptr;
            if (s) name = reinterpret_cast<const char *>(s);
        }
        if (name.empty()) name = "-";
        ssize_t ignored = write(fds[1], name.data(), name.size());
        (void)ignored;
        _exit(0);
    }
    close(fds[1]);
    std::string out;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) break;
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0) break;
        char buf[256];
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, static_cast<size_t>(n));
        if (out.size() > 4096) break;
    }
    close(fds[0]);
    kill(pid, SIGKILL);   // gone already, or stuck in the driver
    waitpid(pid, nullptr, 0);
    return out == "-" ? "" : out;
}

bool HostDisplayNamed() {
    const char *x = std::getenv("DISPLAY"), *w = std::getenv("WAYLAND_DISPLAY");
    const char *forced = std::getenv("SDL_VIDEODRIVER");
    return (x && *x) || (w && *w) || (forced && *forced);
}
