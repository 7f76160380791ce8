// pacing.cpp -- frames on a fixed timer grid: the loop sleeps until each
// frame's deadline, or lets a swap that waits for the display pace it.
#include "sys.h"
#include "sdl/sdl_local.h"

#include <SDL.h>

#include <cstdint>

#if defined(__linux__)
#include <sys/prctl.h>
#endif

// ---------------------------------------------------------------------------
// Frames start on an absolute grid of 1/fps s.  A frame that ends late by
// less than a frame is caught up by the next; one later than that moves the
// grid to now rather than rushing the frames that follow.
// ---------------------------------------------------------------------------

typedef int64_t Nanos;

static Nanos Now() { return HostNowNs(); }

// Sleeps until the absolute time given, on the clock Now() reads.
static void SleepUntil(Nanos target) { HostSleepUntilNs(target); }

static Nanos gridStart, lastPace;
static long gridIndex;
static bool paceStarted;
static bool vsync;          // the swap waits for the display
static int vsyncMisses;

// Vsync is used only when the swap interval can be set and the display
// runs at 60 Hz; then the swap already paces the loop.  Should the swap
// turn out not to wait after all, the timer grid takes over.
static void ChooseVsync(int fps) {
    vsync = false;
    SDL_Window *window = W_Handle();
    if (!window || g_opt.headless || !R_Active() || fps != 60) return;
    if (!(SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL)) return;
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return;
    if (mode.refresh_rate < 59 || mode.refresh_rate > 61) return;
    vsync = SDL_GL_SetSwapInterval(1) == 0;
}

void W_Pace(int fps) {
    if (fps <= 0) fps = 60;
    const Nanos now = Now();
    if (!paceStarted) {
#if defined(__linux__)
        prctl(PR_SET_TIMERSLACK, 1UL);   // sleeps end within microseconds
#endif
        ChooseVsync(fps);
        paceStarted = true;
        gridStart = lastPace = now;
        gridIndex = 0;
        return;
    }
    const Nanos period = 1000000000 / fps;
    if (vsync) {
        // A swap that waits for the display leaves at least half a frame
        // between two calls; three in a row that do not end vsync.
        vsyncMisses = (now - lastPace < period / 2) ? vsyncMisses + 1 : 0;
        if (vsyncMisses < 3) {
            lastPace = now;
            return;
        }
        vsync = false;
        SDL_GL_SetSwapInterval(0);
        gridStart = now;
        gridIndex = 0;
    }
    ++gridIndex;
    // Exact: frame k of the grid starts k * 10^9 / fps ns after its start.
    const Nanos target = gridStart + static_cast<Nanos>(gridIndex) * 1000000000 / fps;
    if (now > target + period) {
        gridStart = now;
        gridIndex = 0;
    } else {
        // The pointer is read a millisecond before the frame, so that a
        // round trip to the display server falls in the wait; when none is
        // expected (it has not moved) one wake-up is enough.
        const Nanos early = 1000000;
        if (W_PointerSettled()) {
            // One wait for both: the deadline, or the display server
            // saying something first (then the rest is slept).
            if (target > now && W_WaitUntilInput(target) && Now() < target) SleepUntil(target);
            W_ReadPointerAhead();
        } else {
            if (target > now + early) SleepUntil(target - early);
            W_ReadPointerAhead();
            if (Now() < target) SleepUntil(target);
        }
    }
    lastPace = Now();
}
