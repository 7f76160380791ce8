/* frameclock.c -- a preload library that clocks every frame of the game.
 *
 *   cc -O2 -shared -fPIC -o frameclock.so frameclock.c -ldl
 *   VELMORA_FRAMECLOCK=out.txt LD_PRELOAD=./frameclock.so velmora ...
 *
 * The game is not changed and writes no trace.  These SDL calls are wrapped:
 *
 * - SDL_PollEvent, and SDL_PeepEvents taking events: the call that finds
 *   no event left ends the event loop of a frame's PumpMessages, once per
 *   frame, just before the wait for the next frame time (a still frame
 *   whose X server has said nothing takes SDL's queue with SDL_PeepEvents
 *   instead of pumping).  Tick n is the pump that precedes frame n, so
 *   frame n's work lies between ticks n and n + 1.
 * - SDL_GL_SwapWindow, SDL_UpdateWindowSurface,
 *   SDL_UpdateWindowSurfaceRects and SDL_RenderPresent: a picture
 *   presented, by the GL renderer, by the software one through the window
 *   surface, or through an SDL renderer where there is no window surface
 *   (frames whose picture did not change since the last one are not
 *   presented at all).
 *
 * When the program ends, the file gets "start T" (the monotonic clock when
 * this library was loaded, at the very start of the process), then a line
 * per event: "t" (tick) or "s" (swap), its number, the monotonic clock, and
 * the CPU time of the whole process (every thread: the renderer's, the
 * mixer's) and of the calling thread, all in nanoseconds.  For a swap the
 * clock is taken after it returns and the line also ends with the clock
 * before it.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

typedef struct {
    char kind;
    int64_t at, process, thread, before;
} Stamp;

static Stamp *stamps;
static size_t count, room;
static int64_t loaded;
static void (*realSwap)(void *);
static int (*realUpdate)(void *);
static int (*realUpdateRects)(void *, const void *, int);
static void (*realRenderPresent)(void *);
static int (*realPoll)(void *);
static int (*realPeep)(void *, int, int, uint32_t, uint32_t);

static int64_t Now(clockid_t c) {
    struct timespec ts;
    clock_gettime(c, &ts);
    return (int64_t)ts.tv_sec * 1000000000 + ts.tv_nsec;
}

static void Record(char kind, int64_t before) {
    if (count == room) {
        const size_t n = room ? room * 2 : 65536;
        Stamp *s = realloc(stamps, n * sizeof *s);
        if (!s) return;
        stamps = s;
        room = n;
    }
    Stamp *s = &stamps[count++];
    s->kind = kind;
    s->at = Now(CLOCK_MONOTONIC);
    s->process = Now(CLOCK_PROCESS_CPUTIME_ID);
    s->thread = Now(CLOCK_THREAD_CPUTIME_ID);
    s->before = before;
}

__attribute__((constructor)) static void Loaded(void) { loaded = Now(CLOCK_MONOTONIC); }

void SDL_GL_SwapWindow(void *window) {
    if (!realSwap) realSwap = (void (*)(void *))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    const int64_t before = Now(CLOCK_MONOTONIC);
    realSwap(window);
    Record('s', before);
}

int SDL_UpdateWindowSurface(void *window) {
    if (!realUpdate) realUpdate = (int (*)(void *))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface");
    const int64_t before = Now(CLOCK_MONOTONIC);
    const int got = realUpdate(window);
    Record('s', before);
    return got;
}

int SDL_UpdateWindowSurfaceRects(void *window, const void *rects, int count) {
    if (!realUpdateRects)
        realUpdateRects =
            (int (*)(void *, const void *, int))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurfaceRects");
    const int64_t before = Now(CLOCK_MONOTONIC);
    const int got = realUpdateRects(window, rects, count);
    Record('s', before);
    return got;
}

void SDL_RenderPresent(void *renderer) {
    if (!realRenderPresent)
        realRenderPresent = (void (*)(void *))dlsym(RTLD_NEXT, "SDL_RenderPresent");
    const int64_t before = Now(CLOCK_MONOTONIC);
    realRenderPresent(renderer);
    Record('s', before);
}

int SDL_PollEvent(void *event) {
    if (!realPoll) realPoll = (int (*)(void *))dlsym(RTLD_NEXT, "SDL_PollEvent");
    const int got = realPoll(event);
    if (!got) Record('t', 0);
    return got;
}

int SDL_PeepEvents(void *events, int numevents, int action, uint32_t minType, uint32_t maxType) {
    if (!realPeep)
        realPeep = (int (*)(void *, int, int, uint32_t, uint32_t))dlsym(RTLD_NEXT, "SDL_PeepEvents");
    const int got = realPeep(events, numevents, action, minType, maxType);
    if (got == 0 && action == 2) Record('t', 0);   // SDL_GETEVENT
    return got;
}

__attribute__((destructor)) static void Done(void) {
    const char *file = getenv("VELMORA_FRAMECLOCK");
    // Only the game writes: a wrapper that the library was loaded into as
    // well (timeout, a shell) clocked nothing and must not overwrite it.
    if (!file || !*file || count == 0) return;
    FILE *f = fopen(file, "w");
    if (!f) return;
    fprintf(f, "start %lld\n", (long long)loaded);
    size_t ticks = 0, swaps = 0;
    for (size_t i = 0; i < count; ++i) {
        const Stamp *s = &stamps[i];
        if (s->kind == 't')
            fprintf(f, "t %zu %lld %lld %lld\n", ++ticks, (long long)s->at, (long long)s->process,
                    (long long)s->thread);
        else
            fprintf(f, "s %zu %lld %lld %lld %lld\n", ++swaps, (long long)s->at,
                    (long long)s->process, (long long)s->thread, (long long)s->before);
    }
    fclose(f);
}
