/* mapwait.c -- start-up time to the window's MapNotify, and peak memory.
 *
 *   mapwait [-t SECONDS] -- PROGRAM ARGS...
 *
 * Listens on the X server for windows being mapped (children of the root:
 * no window manager runs under the test server), then starts PROGRAM and
 * waits for the first top-level window it maps.  Keeps it running for
 * SECONDS more (default 5), reads its peak and current resident memory from
 * /proc, ends it and prints one line:
 *
 *   exec_ns N map_ms M hwm_kb H rss_kb R pid P hold_cpu_ms C hold_ms W
 *
 * exec_ns is the monotonic clock just before the exec; map_ms the time from
 * there to the MapNotify; hold_cpu_ms the CPU time (every thread) the
 * program used from the MapNotify to the end of the hold, hold_ms the
 * length of that span.  Exit 1 when the program ends or maps nothing
 * within 30 s.
 */
#define _GNU_SOURCE
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static long long Now(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

/* The pid a window names in _NET_WM_PID, or 0 when it names none. */
static long WindowPid(Display *dpy, Window w) {
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char *data = NULL;
    long pid = 0;
    Atom prop = XInternAtom(dpy, "_NET_WM_PID", False);
    if (XGetWindowProperty(dpy, w, prop, 0, 1, False, XA_CARDINAL, &type, &format, &n, &after,
                           &data) == Success &&
        data && n == 1 && format == 32)
        pid = (long)*(unsigned long *)data;
    if (data) XFree(data);
    return pid;
}

static long StatusKb(pid_t pid, const char *key) {
    char path[64], line[256];
    snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
    FILE *f = fopen(path, "r");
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

/* utime + stime in ms, or -1. */
static double CpuMs(pid_t pid) {
    char path[64], buf[1024];
    snprintf(path, sizeof path, "/proc/%d/stat", (int)pid);
    FILE *f = fopen(path, "r");
    if (!f) return -1;
    const size_t n = fread(buf, 1, sizeof buf - 1, f);
    fclose(f);
    buf[n] = 0;
    const char *p = strrchr(buf, ')');
    if (!p) return -1;
    unsigned long long ut = 0, st = 0;
    /* After the name: state, then fields 4..13; utime and stime are 14, 15. */
    if (sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &ut, &st) != 2)
        return -1;
    return (ut + st) * 1000.0 / sysconf(_SC_CLK_TCK);
}

static int Ignore(Display *d, XErrorEvent *e) {
    (void)d;
    (void)e;
    return 0;
}

int main(int argc, char **argv) {
    double hold = 5.0;
    int i = 1;
    for (; i < argc; ++i) {
        if (strcmp(argv[i], "-t") == 0 && i + 1 < argc) hold = atof(argv[++i]);
        else if (strcmp(argv[i], "--") == 0) { ++i; break; }
        else break;
    }
    if (i >= argc) {
        fprintf(stderr, "usage: mapwait [-t SECONDS] -- PROGRAM ARGS...\n");
        return 2;
    }
    Display *dpy = XOpenDisplay(NULL);
    if (!dpy) {
        fprintf(stderr, "mapwait: cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(Ignore);   /* a window may be gone before we look at it */
    XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
    XSync(dpy, False);

    const long long start = Now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[i], argv + i);
        _exit(127);
    }
    long long mapped = 0;
    const int fd = ConnectionNumber(dpy);
    while (!mapped && Now() - start < 30000000000LL) {
        int status;
        if (waitpid(child, &status, WNOHANG) == child) {
            fprintf(stderr, "mapwait: %s ended before mapping a window\n", argv[i]);
            return 1;
        }
        while (XPending(dpy)) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            if (ev.type != MapNotify || mapped) continue;
            const long pid = WindowPid(dpy, ev.xmap.window);
            if (pid == 0 || pid == child) mapped = Now();
        }
        if (!mapped) {
            struct pollfd p = {fd, POLLIN, 0};
            poll(&p, 1, 5);
        }
    }
    if (!mapped) {
        fprintf(stderr, "mapwait: %s mapped no window in 30 s\n", argv[i]);
        kill(child, SIGKILL);
        waitpid(child, NULL, 0);
        return 1;
    }
    const long long until = mapped + (long long)(hold * 1e9);
    const double cpuAtMap = CpuMs(child);
    double cpuLast = cpuAtMap;
    long long lastAt = Now();
    long hwm = -1, rss = -1;
    int status = 0, ended = 0;
    while (Now() < until) {
        if (waitpid(child, &status, WNOHANG) == child) {
            ended = 1;
            break;
        }
        const long h = StatusKb(child, "VmHWM"), r = StatusKb(child, "VmRSS");
        if (h > 0) hwm = h;
        if (r > 0) rss = r;
        const double c = CpuMs(child);
        if (c >= 0) {
            cpuLast = c;
            lastAt = Now();
        }
        usleep(100000);
    }
    if (!ended) {
        kill(child, SIGTERM);
        for (int k = 0; k < 50 && waitpid(child, &status, WNOHANG) != child; ++k) usleep(100000);
        if (kill(child, 0) == 0) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
        }
    }
    printf("exec_ns %lld map_ms %.2f hwm_kb %ld rss_kb %ld pid %d hold_cpu_ms %.1f hold_ms %.1f\n",
           start, (mapped - start) / 1e6, hwm, rss, (int)child, cpuLast - cpuAtMap,
           (lastAt - mapped) / 1e6);
    XCloseDisplay(dpy);
    return 0;
}
