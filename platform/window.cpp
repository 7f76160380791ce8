// window.cpp -- the SDL window, its events, the live mouse and the pacing
// of frames to a fixed timer grid.
#include "internal.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#if defined(__linux__)
#include <sys/prctl.h>
#endif
#if !defined(_WIN32)
#include <time.h>
#endif

static SDL_Window *window;
static bool offscreenSurface;
static bool videoStarted;
static int scale = 1;

// Activity: the game freezes while the window is minimised or hidden, or
// after it has lost the keyboard focus it once had.  A window that never
// had the focus (an X server with no window manager) counts as active.
static bool minimised, hidden, hadFocus, focused;

// Mouse buttons as the events tell them, bit 1 left, 2 right, 4 middle.
static int32_t buttonsDown;        // held now
static int32_t pressedSince;       // went down since the last sample
static int32_t releasedSince;      // went up since the last sample
static int32_t pressedAgain;       // went down again after going up
static int32_t carried;            // presses to show in the next sample
static int32_t reported;           // what the last sample showed
static int32_t wheelSum;

SDL_Window *W_Handle() { return window; }

// ---------------------------------------------------------------------------
// The pointer as the X server sees it
// ---------------------------------------------------------------------------

#if defined(SDL_VIDEO_DRIVER_X11)
// SDL's global mouse state on X is refreshed by raw input events only, so a
// pointer moved by a warp (as input tools and test drivers move it) would
// stay where it was.  The X server itself always knows: ask it for the
// pointer relative to the window, through the X library SDL already uses.
using QueryPointerFn = int (*)(Display *, ::Window, ::Window *, ::Window *, int *, int *, int *,
                               int *, unsigned int *);
static void *x11Library;
static QueryPointerFn queryPointer;
static Display *x11Display;
static ::Window x11Window;

static void FindX11Pointer() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    x11Library = SDL_LoadObject("libX11.so.6");
    if (!x11Library) return;
    queryPointer = reinterpret_cast<QueryPointerFn>(SDL_LoadFunction(x11Library, "XQueryPointer"));
    x11Display = info.info.x11.display;
    x11Window = info.info.x11.window;
    // Xlib's own handler of a lost connection calls exit(), which runs
    // destructors and may wait on threads: save the records and leave.
    using IOErrorFn = int (*)(Display *);
    using SetIOErrorFn = IOErrorFn (*)(IOErrorFn);
    if (auto set = reinterpret_cast<SetIOErrorFn>(SDL_LoadFunction(x11Library, "XSetIOErrorHandler")))
        set([](Display *) -> int { EndOnLostDisplay(); });
}

static void DropX11Pointer() {
    queryPointer = nullptr;
    if (x11Library) SDL_UnloadObject(x11Library);
    x11Library = nullptr;
}

static bool X11Pointer(int *x, int *y) {
    if (!queryPointer) return false;
    ::Window root, child;
    int rx, ry;
    unsigned int mask;
    return queryPointer(x11Display, x11Window, &root, &child, &rx, &ry, x, y, &mask) != 0;
}
#else
static void FindX11Pointer() {}
static void DropX11Pointer() {}
static bool X11Pointer(int *, int *) { return false; }
#endif

// ---------------------------------------------------------------------------
// Error box
// ---------------------------------------------------------------------------

static bool HaveDisplay() {
#if defined(_WIN32) || defined(__APPLE__)
    return true;
#else
    const char *x = std::getenv("DISPLAY"), *w = std::getenv("WAYLAND_DISPLAY");
    const char *forced = std::getenv("SDL_VIDEODRIVER");
    return (x && *x) || (w && *w) || (forced && *forced);
#endif
}

// The line always goes to standard error as well, so that a refusal shows
// in a terminal or a log even when the box cannot be seen.
void W_ErrorBox(const char *title, const char *text) {
    std::fprintf(stderr, "%s: %s\n", title ? title : "error", text ? text : "");
    std::fflush(stderr);
    if (!HaveDisplay() || offscreenSurface) return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title ? title : "", text ? text : "", window);
}

// ---------------------------------------------------------------------------
// Opening and closing
// ---------------------------------------------------------------------------

// The context the renderer asks for first; it falls back to 2.1 on its own.
static void RequestGlAttributes() {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

bool W_Open(const char *title, int width, int height, bool offscreen) {
    if (window) return true;
    const std::string name = title ? title : "";
    if (!offscreen && !HaveDisplay()) {
        std::fprintf(stderr, "%s: cannot open a window: no display (DISPLAY is not set)\n",
                     name.c_str());
        return false;
    }
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        const char *now = SDL_GetCurrentVideoDriver();
        const bool isOffscreen = now && std::strcmp(now, "offscreen") == 0;
        if (isOffscreen != offscreen) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    if (offscreen) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    // A small windowed game has no reason to hold off the screen saver.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (offscreen) {
            std::fprintf(stderr, "%s: no offscreen surface: %s\n", name.c_str(), SDL_GetError());
        } else {
            std::fprintf(stderr, "%s: cannot open a window: no display (%s)\n", name.c_str(),
                         SDL_GetError());
        }
        return false;
    }
    videoStarted = true;
    const char *driver = SDL_GetCurrentVideoDriver();
    if (!offscreen && driver &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        std::fprintf(stderr, "%s: cannot open a window: no display (only the %s video driver)\n",
                     name.c_str(), driver);
        W_Close();
        return false;
    }

    offscreenSurface = offscreen;
    scale = offscreen ? 1 : (g_opt.scale < 1 ? 1 : (g_opt.scale > 4 ? 4 : g_opt.scale));
    if (R_WantsGLWindow()) RequestGlAttributes();
    Uint32 flags = R_WantsGLWindow() ? SDL_WINDOW_OPENGL : 0;
    if (offscreen) flags |= SDL_WINDOW_HIDDEN;
    window = SDL_CreateWindow(name.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              width * scale, height * scale, flags);
    if (!window) {
        const std::string why = std::string("cannot open the window: ") + SDL_GetError();
        W_ErrorBox(name.c_str(), why.c_str());
        W_Close();
        return false;
    }
    if (!offscreen) FindX11Pointer();
    minimised = hidden = hadFocus = focused = false;
    buttonsDown = pressedSince = releasedSince = pressedAgain = carried = reported = 0;
    wheelSum = 0;
    return true;
}

void W_Close() {
    DropX11Pointer();
    if (window) SDL_DestroyWindow(window);
    window = nullptr;
    if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoStarted = false;
    offscreenSurface = false;
}

// ---------------------------------------------------------------------------
// Events
// ---------------------------------------------------------------------------

// The key codes of the game's messages: the codes a Windows key-down
// carries (letters as capitals, digits as themselves, Escape 27, ...).
// Keys without such a code give 0 and are not delivered.
static uintptr_t VirtualKey(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<uintptr_t>('A' + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<uintptr_t>(k);
    if (k >= SDLK_F1 && k <= SDLK_F12) return 0x70 + static_cast<uintptr_t>(k - SDLK_F1);
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return 0x61 + static_cast<uintptr_t>(k - SDLK_KP_1);
    switch (k) {
    case SDLK_ESCAPE: return 27;
    case SDLK_BACKSPACE: return 8;
    case SDLK_TAB: return 9;
    case SDLK_RETURN: case SDLK_KP_ENTER: return 13;
    case SDLK_SPACE: return 32;
    case SDLK_PAGEUP: return 0x21;
    case SDLK_PAGEDOWN: return 0x22;
    case SDLK_END: return 0x23;
    case SDLK_HOME: return 0x24;
    case SDLK_LEFT: return 0x25;
    case SDLK_UP: return 0x26;
    case SDLK_RIGHT: return 0x27;
    case SDLK_DOWN: return 0x28;
    case SDLK_INSERT: return 0x2D;
    case SDLK_DELETE: return 0x2E;
    case SDLK_KP_0: return 0x60;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return 0x10;
    case SDLK_LCTRL: case SDLK_RCTRL: return 0x11;
    case SDLK_LALT: case SDLK_RALT: return 0x12;
    case SDLK_PAUSE: return 0x13;
    case SDLK_CAPSLOCK: return 0x14;
    default: return 0;
    }
}

static int32_t ButtonBit(Uint8 button) {
    switch (button) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 4;
    default: return 0;
    }
}

static bool Active() { return !minimised && !hidden && !(hadFocus && !focused); }

static void HandleEvent(const SDL_Event &e, bool *closed) {
    switch (e.type) {
    case SDL_QUIT:
        *closed = true;
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: *closed = true; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: hadFocus = focused = true; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: focused = false; break;
        case SDL_WINDOWEVENT_MINIMIZED: minimised = true; break;
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED: minimised = false; break;
        case SDL_WINDOWEVENT_HIDDEN: hidden = true; break;
        case SDL_WINDOWEVENT_SHOWN: hidden = false; break;
        default: break;
        }
        break;
    case SDL_KEYDOWN:
        if (uintptr_t vk = VirtualKey(e.key.keysym.sym)) DeliverKey(vk);
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (int32_t bit = ButtonBit(e.button.button)) {
            if (releasedSince & bit) pressedAgain |= bit;
            buttonsDown |= bit;
            pressedSince |= bit;
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (int32_t bit = ButtonBit(e.button.button)) {
            buttonsDown &= ~bit;
            releasedSince |= bit;
        }
        break;
    case SDL_MOUSEWHEEL: {
        int notches = e.wheel.y;
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        wheelSum += notches * 120;
        break;
    }
    default:
        break;
    }
}

// Handles what is pending; while the window is inactive, waits for events
// until it is active again.  Quit and close end the wait, and once one has
// been seen the game is never held again: it has frames left to run before
// it ends, window active or not.
void W_Events(bool *closed) {
    static bool closing;
    if (!window) return;
    SDL_Event e;
    while (SDL_PollEvent(&e))
        if (!H_Event(e)) HandleEvent(e, closed);
    H_Update();
    // The rules page holds the game as an inactive window does.
    while ((!Active() || H_Shown()) && !*closed && !closing) {
        if (!SDL_WaitEvent(&e)) break;
        if (!H_Event(e)) HandleEvent(e, closed);
        while (SDL_PollEvent(&e))
            if (!H_Event(e)) HandleEvent(e, closed);
        H_Update();
    }
    if (*closed) {
        closing = true;
        H_Closing();
    }
}

// ---------------------------------------------------------------------------
// The live mouse
// ---------------------------------------------------------------------------

// A pointer read by the pacing just before the frame starts, so that the
// round trip to the display server falls in the wait, not in the frame.
static bool pointerReady;
static int readyX, readyY;

// The pointer relative to the client area, in window pixels.
static void PointerInWindow(int *x, int *y) {
    *x = *y = 0;
    if (!window || X11Pointer(x, y)) return;
    int gx = 0, gy = 0, wx = 0, wy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(window, &wx, &wy);
    *x = gx - wx;
    *y = gy - wy;
}

static int32_t FloorDiv(int32_t a, int32_t b) {
    int32_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// A button pressed and let go between two samples still shows as held in
// this one, so the game sees the click as pressed, then released.  One let
// go and pressed again between two samples shows as released now and held
// in the next sample.
void W_Sample(LiveInput *in) {
    if (!in) return;
    int px = readyX, py = readyY;
    if (!pointerReady) PointerInWindow(&px, &py);
    pointerReady = false;
    int32_t held = 0, nextCarry = 0;
    for (int32_t bit = 1; bit <= 4; bit <<= 1) {
        if ((reported & bit) && (releasedSince & bit)) {
            if (pressedAgain & bit) nextCarry |= bit;
        } else if ((buttonsDown | pressedSince | carried) & bit) {
            held |= bit;
        }
    }
    reported = held;
    carried = nextCarry;
    pressedSince = releasedSince = pressedAgain = 0;
    in->x = FloorDiv(px, scale);
    in->y = FloorDiv(py, scale);
    in->buttons = held;
    in->wheel = wheelSum;
}

// ---------------------------------------------------------------------------
// Pacing: frames start on an absolute grid of 1/fps s.  A frame that ends
// late by less than a frame is caught up by the next; one later than that
// moves the grid to now rather than rushing the frames that follow.
// ---------------------------------------------------------------------------

static Uint64 freq, gridStart, lastPace;
static long gridIndex;
static bool paceStarted;
static bool vsync;          // the swap waits for the display
static int vsyncMisses;

// Sleeps most of the way, then spins the last fraction of a millisecond.
static void WaitUntil(Uint64 target) {
    for (;;) {
        const Uint64 now = SDL_GetPerformanceCounter();
        if (now >= target) return;
        const double us = static_cast<double>(target - now) * 1e6 / static_cast<double>(freq);
        if (us > 3000.0) {
            SDL_Delay(static_cast<Uint32>((us - 2000.0) / 1000.0));
        } else if (us > 250.0) {
#if defined(_WIN32)
            SDL_Delay(1);
#else
            timespec ts{0, static_cast<long>((us - 200.0) * 1000.0)};
            nanosleep(&ts, nullptr);
#endif
        }
        // under 250 us: spin
    }
}

// Vsync is used only when the swap interval can be set and the display
// runs at 60 Hz; then the swap already paces the loop.  Should the swap
// turn out not to wait after all, the timer grid takes over.
static void ChooseVsync(int fps) {
    vsync = false;
    if (!window || offscreenSurface || !R_Active() || fps != 60) return;
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return;
    if (mode.refresh_rate < 59 || mode.refresh_rate > 61) return;
    vsync = SDL_GL_SetSwapInterval(1) == 0;
}

void W_Pace(int fps) {
    if (fps <= 0) fps = 60;
    const Uint64 now = SDL_GetPerformanceCounter();
    if (!paceStarted) {
#if defined(__linux__)
        prctl(PR_SET_TIMERSLACK, 1UL);   // sleeps end within microseconds
#endif
        freq = SDL_GetPerformanceFrequency();
        ChooseVsync(fps);
        paceStarted = true;
        gridStart = lastPace = now;
        gridIndex = 0;
        return;
    }
    const Uint64 period = freq / static_cast<Uint64>(fps);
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
    const Uint64 target =
        gridStart + static_cast<Uint64>(gridIndex) * freq / static_cast<Uint64>(fps);
    if (now > target + period) {
        gridStart = now;
        gridIndex = 0;
    } else {
        const Uint64 early = freq / 1000;   // a millisecond before the frame
        if (target > now + early) WaitUntil(target - early);
        PointerInWindow(&readyX, &readyY);
        pointerReady = true;
        WaitUntil(target);
    }
    lastPace = SDL_GetPerformanceCounter();
}

PictureRect W_PictureRect() {
    return PictureRect{0, 0, 640 * scale, 480 * scale, false};
}
