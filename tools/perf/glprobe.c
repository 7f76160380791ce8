/* glprobe.c -- what asking the display for its GL renderer costs.
 *
 *   cc -O2 -o glprobe glprobe.c $(sdl2-config --cflags --libs)
 *   glprobe child | inprocess
 *
 * Where the machine has a DRI render node, the game asks which GL renderer
 * a context would get before it opens its window (platform/render.cpp):
 * SDL's video started, a hidden 16 x 16 OpenGL window, a context on it,
 * glGetString(GL_RENDERER).  It does that in a forked child, so that what
 * the driver loads (all of LLVM for llvmpipe) dies with the child.  This
 * program does the same steps, either way:
 *
 *   child      fork; the child probes, writes the name into a pipe and
 *              ends; the parent reads it and reaps the child
 *   inprocess  the probe in this process, then the context, the window and
 *              SDL's video let go again, as a program would that probes
 *              first and then draws without GL
 *
 * and prints one line:
 *
 *   mode M wall_ms W probe_hwm_kb P rss_before_kb B rss_after_kb A renderer NAME
 *
 * wall_ms is the time the caller waits for the answer (from the fork, or
 * from the first SDL call, to the name in hand; the teardown included for
 * inprocess); probe_hwm_kb the peak resident memory of the process that
 * probed (the child's, from wait4, or this process's VmHWM); rss_before_kb
 * and rss_after_kb this process's resident memory before and after, which
 * is what stays with the caller.
 */
#define _GNU_SOURCE
#include <SDL.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double NowMs(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

static long StatusKb(const char *key) {
    char line[256];
    FILE *f = fopen("/proc/self/status", "r");
    if (!f) return -1;
    long v = -1;
    const size_t k = strlen(key);
    while (fgets(line, sizeof line, f))
        if (strncmp(line, key, k) == 0 && line[k] == ':') {
            v = strtol(line + k + 1, NULL, 10);
            break;
        }
    fclose(f);
    return v;
}

/* The game's probe, step for step; "-" when there is no context. */
static void Probe(char *name, size_t room, int tearDown) {
    snprintf(name, room, "-");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    SDL_Window *w = SDL_CreateWindow("probe", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext c = w ? SDL_GL_CreateContext(w) : NULL;
    typedef const unsigned char *(*GetStringFn)(unsigned);
    GetStringFn getString = c ? (GetStringFn)SDL_GL_GetProcAddress("glGetString") : NULL;
    const unsigned char *s = getString ? getString(0x1F01 /* GL_RENDERER */) : NULL;
    if (s) snprintf(name, room, "%s", (const char *)s);
    if (!tearDown) return;
    if (c) SDL_GL_DeleteContext(c);
    if (w) SDL_DestroyWindow(w);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int main(int argc, char **argv) {
    if (argc != 2 || (strcmp(argv[1], "child") != 0 && strcmp(argv[1], "inprocess") != 0)) {
        fprintf(stderr, "usage: glprobe child|inprocess\n");
        return 2;
    }
    const int child = strcmp(argv[1], "child") == 0;
    char name[512] = "-";
    long probeHwm = -1;
    const long before = StatusKb("VmRSS");
    const double t0 = NowMs();
    if (child) {
        int fds[2];
        if (pipe(fds) != 0) return 1;
        fflush(NULL);
        const pid_t pid = fork();
        if (pid < 0) return 1;
        if (pid == 0) {
            close(fds[0]);
            char got[512];
            Probe(got, sizeof got, 0);
            ssize_t ignored = write(fds[1], got, strlen(got));
            (void)ignored;
            _exit(0);
        }
        close(fds[1]);
        size_t n = 0;
        ssize_t r;
        while (n < sizeof name - 1 && (r = read(fds[0], name + n, sizeof name - 1 - n)) > 0)
            n += (size_t)r;
        name[n] = 0;
        close(fds[0]);
        int status;
        struct rusage ru;
        if (wait4(pid, &status, 0, &ru) == pid) probeHwm = ru.ru_maxrss;
    } else {
        Probe(name, sizeof name, 1);
        probeHwm = StatusKb("VmHWM");
    }
    const double wall = NowMs() - t0;
    const long after = StatusKb("VmRSS");
    printf("mode %s wall_ms %.2f probe_hwm_kb %ld rss_before_kb %ld rss_after_kb %ld renderer %s\n",
           argv[1], wall, probeHwm, before, after, name);
    return 0;
}
