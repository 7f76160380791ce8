// window.cpp -- the SDL window: its size, place and fullscreen state, its
// events, the live mouse and where the picture stands in it.
#include "focus.h"
#include "sys.h"
#include "sdl/sdl_local.h"

#include <SDL.h>
#include <SDL_image.h>
#include <ctime>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

static SDL_Window *window;
static bool offscreenSurface;
static bool videoStarted;

// What velmora.cfg said at the start; updated and written back at the end.
static WindowSettings settings;
// The client size the window had before it went fullscreen, in logical
// units: what it comes back to, and what the next start opens at.
static int windowedW, windowedH;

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
// Gamepads, through SDL's game controller layer (with the mapping database
// SDL carries): taken up as they appear, dropped as they go.
// ---------------------------------------------------------------------------

static bool padsStarted;
static std::vector<SDL_GameController *> pads;
static int padHeld, padPressed;    // focus.h's PAD_ bits
static int padStick;               // the left stick's directions
static bool screensaverHeld;
static Uint32 lastPadInput;
// The pad keeps the screen saver away as long as it is used, and a minute after.
static constexpr Uint32 PAD_IDLE_MS = 60000;

// Started once the first picture is up (1.6 ms of SDL's, kept out of the
// window's start): a pad already plugged in is announced then.
static bool padsTried;

static void StartPads() {
    padsTried = true;
    // The window's own rule decides when a pad counts (an inactive window
    // ignores it), so SDL hands its events over whatever has the focus.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    padsStarted = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

static void StopPads() {
    for (SDL_GameController *c : pads) SDL_GameControllerClose(c);
    pads.clear();
    padHeld = padPressed = padStick = 0;
    if (screensaverHeld) SDL_EnableScreenSaver();
    screensaverHeld = false;
    if (padsStarted) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    padsStarted = padsTried = false;
}

int PadBit(Uint8 button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return PAD_UP;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PAD_DOWN;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PAD_LEFT;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PAD_RIGHT;
    case SDL_CONTROLLER_BUTTON_A: return PAD_A;
    case SDL_CONTROLLER_BUTTON_B: return PAD_B;
    case SDL_CONTROLLER_BUTTON_Y: return PAD_Y;
    case SDL_CONTROLLER_BUTTON_START: return PAD_START;
    case SDL_CONTROLLER_BUTTON_BACK: return PAD_BACK;
    default: return 0;
    }
}

static void PadUsed() {
    lastPadInput = SDL_GetTicks();
    if (!screensaverHeld) SDL_DisableScreenSaver();
    screensaverHeld = true;
}

// The stick's directions: past half way on, back under a quarter off.
static int StickBits(int bits, int low, int high, Sint16 value) {
    if (value <= -16384) return (bits | low) & ~high;
    if (value >= 16384) return (bits | high) & ~low;
    if (value > -8192 && value < 8192) return bits & ~(low | high);
    return bits;
}

static void PadEvent(const SDL_Event &e, bool active) {
    switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
        if (SDL_GameController *c = SDL_GameControllerOpen(e.cdevice.which)) pads.push_back(c);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        for (size_t i = 0; i < pads.size(); ++i) {
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pads[i])) != e.cdevice.which) continue;
            SDL_GameControllerClose(pads[i]);
            pads.erase(pads.begin() + static_cast<long>(i));
            padHeld = padStick = 0;   // what it held goes with it
            break;
        }
        break;
    case SDL_CONTROLLERBUTTONDOWN:
        if (int bit = PadBit(e.cbutton.button)) {
            if (!active) break;
            padHeld |= bit;
            padPressed |= bit;
            PadUsed();
        }
        break;
    case SDL_CONTROLLERBUTTONUP:
        padHeld &= ~PadBit(e.cbutton.button);
        break;
    case SDL_CONTROLLERAXISMOTION: {
        int bits = padStick;
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) bits = StickBits(bits, PAD_LEFT, PAD_RIGHT, e.caxis.value);
        else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) bits = StickBits(bits, PAD_UP, PAD_DOWN, e.caxis.value);
        else break;
        if (!active) bits &= padStick;
        if (bits & ~padStick) {
            padPressed |= bits & ~padStick;
            PadUsed();
        }
        padStick = bits;
        break;
    }
    default:
        break;
    }
}

// Once a pump: the pad's buttons to the focus; Back held a second is Escape.
static void PadFrame(bool active) {
    if (screensaverHeld && SDL_GetTicks() - lastPadInput > PAD_IDLE_MS) {
        SDL_EnableScreenSaver();
        screensaverHeld = false;
    }
    const int held = active ? padHeld | padStick : 0, pressed = active ? padPressed : 0;
    padPressed = 0;
    if (FocusPad(held, pressed)) DeliverKey(KEY_ESCAPE);
}

// The window manager tells the size of its frame a moment after the window
// is shown; SDL learns it from the events.  Waits for it at most half a
// second (a window manager that draws no frame leaves it at zero).
static void WaitForFrame() {
    if (!X11WindowManager()) return;
    for (int i = 0; i < 100; ++i) {
        SDL_PumpEvents();
        int top = 0, left = 0, bottom = 0, right = 0;
        if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0 &&
            (top | left | bottom | right) != 0)
            return;
        SDL_Delay(5);
    }
}

// ---------------------------------------------------------------------------
// Error box
// ---------------------------------------------------------------------------

static bool HaveDisplay() { return HostDisplayNamed(); }

// The line always goes to standard error as well, so that a refusal shows
// in a terminal or a log even when the box cannot be seen.
void W_ErrorBox(const char *title, const char *text) {
    std::fprintf(stderr, "%s: %s\n", title ? title : "error", text ? text : "");
    std::fflush(stderr);
    if (!HaveDisplay() || offscreenSurface) return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title ? title : "", text ? text : "", window);
}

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

// ---------------------------------------------------------------------------
// Size and place
// ---------------------------------------------------------------------------

int FitScale(int areaW, int areaH, int most) {
    int s = most;
    while (s > 1 && (WINDOW_MIN_W * s > areaW || WINDOW_MIN_H * s > areaH)) --s;
    return s < 1 ? 1 : s;
}

int FitQuarters(int areaW, int areaH) {
    int q = 7;
    while (q > 4 && (WINDOW_MIN_W / 4 * q > areaW || WINDOW_MIN_H / 4 * q > areaH)) --q;
    return q;
}

PictureRect FitPicture(int dw, int dh, bool wholeOnly) {
    if (dw <= 0 || dh <= 0) return PictureRect{0, 0, 640, 480, false};
    int w, h;
    if (static_cast<int64_t>(dw) * 480 <= static_cast<int64_t>(dh) * 640) {
        w = dw;
        h = static_cast<int>(static_cast<int64_t>(dw) * 3 / 4);
    } else {
        h = dh;
        w = static_cast<int>(static_cast<int64_t>(dh) * 4 / 3);
    }
    const int whole = std::min(dw / 640, dh / 480);
    if (wholeOnly && whole >= 1) {
        w = 640 * whole;
        h = 480 * whole;
    }
    const bool exact = w % 640 == 0 && h % 480 == 0 && w / 640 == h / 480;
    return PictureRect{(dw - w) / 2, (dh - h) / 2, w, h, !exact};
}

PictureRect W_PictureRect() {
    if (!window || offscreenSurface) return PictureRect{0, 0, 640, 480, false};
    int dw = 0, dh = 0;
    SDL_GetWindowSizeInPixels(window, &dw, &dh);
    PictureRect r = FitPicture(dw, dh, settings.scaling == SCALING_INTEGER);
    r.bilinear = r.smooth && settings.scaling == SCALING_BILINEAR;
    return r;
}

// The display to open on: the one kept in velmora.cfg while it exists.
static int ChooseDisplay() {
    const int n = SDL_GetNumVideoDisplays();
    return settings.display >= 0 && settings.display < n ? settings.display : 0;
}

// The usable area of a display (without panels and docks), in logical
// units; false when the system cannot tell.
static bool UsableArea(int display, SDL_Rect *r) {
    if (SDL_GetDisplayUsableBounds(display, r) == 0 && r->w > 0 && r->h > 0) return true;
    return SDL_GetDisplayBounds(display, r) == 0 && r->w > 0 && r->h > 0;
}

// The client size to open at, for an area of areaW x areaH (the usable
// area less the decorations; known false: the area cannot be told):
// --scale N lowered to what fits, else the size velmora.cfg kept when it
// fits, else the largest whole scale that fits (where that is 1, the
// largest in steps of 1/4 that fits: a small screen's window is more than
// a third of it).  *lowered gets the scale --scale was lowered to (0: not
// lowered).
static void ChooseSize(int areaW, int areaH, bool known, int *w, int *h, int *lowered) {
    *lowered = 0;
    int s;
    if (g_opt.scale > 0) {
        s = known ? FitScale(areaW, areaH, g_opt.scale) : g_opt.scale;
        if (s < g_opt.scale) *lowered = s;
    } else if (settings.width && settings.height &&
               (!known || (settings.width <= areaW && settings.height <= areaH))) {
        *w = settings.width;
        *h = settings.height;
        return;
    } else {
        s = known ? FitScale(areaW, areaH, 8) : 1;
        if (known && s == 1) {
            const int q = FitQuarters(areaW, areaH);
            *w = WINDOW_MIN_W / 4 * q;
            *h = WINDOW_MIN_H / 4 * q;
            return;
        }
    }
    *w = WINDOW_MIN_W * s;
    *h = WINDOW_MIN_H * s;
}

// Once the window is shown its decorations are known: the size is chosen
// again with them (one line on standard error when --scale had to be
// lowered), and the window, frame and all, is centred on the usable area.
static void PlaceWindow(int display) {
    SDL_Rect area;
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0)
        top = left = bottom = right = 0;
    const bool known = UsableArea(display, &area);
    const int areaW = area.w - left - right, areaH = area.h - top - bottom;
    int w = 0, h = 0, lowered = 0;
    ChooseSize(areaW, areaH, known, &w, &h, &lowered);
    if (lowered)
        std::fprintf(stderr,
                     "velmora: --scale %d does not fit the screen (%d x %d usable); using %d\n",
                     g_opt.scale, area.w, area.h, lowered);
    int nowW = 0, nowH = 0;
    SDL_GetWindowSize(window, &nowW, &nowH);
    if (nowW != w || nowH != h) SDL_SetWindowSize(window, w, h);
    if (known) {
        const int x = area.x + left + std::max(0, (areaW - w) / 2);
        const int y = area.y + top + std::max(0, (areaH - h) / 2);
        SDL_SetWindowPosition(window, x, y);
    }
    windowedW = w;
    windowedH = h;
}

extern const unsigned char WINDOW_ICON_PNG[];
extern const size_t WINDOW_ICON_PNG_SIZE;

// The icon the window manager shows in the title bar and the task list.
static void SetIcon() {
    SDL_RWops *rw = SDL_RWFromConstMem(WINDOW_ICON_PNG, static_cast<int>(WINDOW_ICON_PNG_SIZE));
    SDL_Surface *icon = rw ? IMG_LoadPNG_RW(rw) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!icon) return;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

static bool Fullscreen() {
    return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
}

// A window never grows past its display: a resize to 32000 x 32000 would
// make a software surface of gigabytes, and a size velmora.cfg could not
// keep.  Held to the display's bounds (never under the smallest size).
static void HoldToDisplay() {
    if (!window || offscreenSurface || Fullscreen()) return;
    SDL_Rect b;
    const int d = SDL_GetWindowDisplayIndex(window);
    if (d < 0 || SDL_GetDisplayBounds(d, &b) != 0 || b.w <= 0 || b.h <= 0) return;
    const int maxW = std::max<int>(b.w, WINDOW_MIN_W), maxH = std::max<int>(b.h, WINDOW_MIN_H);
    SDL_SetWindowMaximumSize(window, maxW, maxH);
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    if (w > maxW || h > maxH) SDL_SetWindowSize(window, std::min(w, maxW), std::min(h, maxH));
}

// Desktop fullscreen: the display keeps its mode, the picture is
// letterboxed in the middle of it.
static void ToggleFullscreen() {
    if (!window || offscreenSurface) return;
    if (Fullscreen()) {
        SDL_SetWindowFullscreen(window, 0);
        return;
    }
    SDL_GetWindowSize(window, &windowedW, &windowedH);
    SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// ---------------------------------------------------------------------------
// Opening and closing
// ---------------------------------------------------------------------------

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
    // The click that brings the window to the front is a click of the game
    // (SDL would drop a press that comes within 10 ms of the focus).
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The pointer is captured while a button is held, so a release outside
    // the window is seen and no button stays down.
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "1");
    // The game takes no typed text, so the X input method's compose table
    // (thousands of lines parsed while SDL opens the input method, a third
    // of SDL's start on X11) is left unread.
    if (!offscreen) SDL_setenv("XCOMPOSEFILE", "/dev/null", 1);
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
    if (R_WantsGLWindow()) RequestGlAttributes();
    // The window opens hidden: its decorations are known only once it is
    // shown, and its size and place depend on them.
    Uint32 flags = (R_WantsGLWindow() ? SDL_WINDOW_OPENGL : 0) | SDL_WINDOW_HIDDEN;
    int w = width, h = height, display = 0;
    if (!offscreen) {
        flags |= SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        settings = W_LoadSettings();
        display = ChooseDisplay();
        SDL_Rect area;
        const bool known = UsableArea(display, &area);
        int lowered = 0;
        ChooseSize(area.w, area.h, known, &w, &h, &lowered);
    }
    window = SDL_CreateWindow(name.c_str(), SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                              SDL_WINDOWPOS_CENTERED_DISPLAY(display), w, h, flags);
    if (!window) {
        const std::string why = std::string("cannot open the window: ") + SDL_GetError();
        W_ErrorBox(name.c_str(), why.c_str());
        W_Close();
        return false;
    }
    windowedW = w;
    windowedH = h;
    if (!offscreen) {
        SDL_SetWindowMinimumSize(window, WINDOW_MIN_W, WINDOW_MIN_H);
        SetIcon();
        SDL_ShowWindow(window);
        FindX11(window);
        WaitForFrame();
        PlaceWindow(display);
        if (settings.fullscreen) SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    minimised = hidden = hadFocus = focused = false;
    buttonsDown = pressedSince = releasedSince = pressedAgain = carried = reported = 0;
    wheelSum = 0;
    return true;
}

// A window that was open writes its size, fullscreen state and display to
// velmora.cfg as it closes, however the run ended.
static void KeepSettings() {
    settings.fullscreen = Fullscreen();
    if (!settings.fullscreen) SDL_GetWindowSize(window, &windowedW, &windowedH);
    if (windowedW >= WINDOW_MIN_W && windowedH >= WINDOW_MIN_H) {
        settings.width = windowedW;
        settings.height = windowedH;
    }
    const int d = SDL_GetWindowDisplayIndex(window);
    if (d >= 0) settings.display = d;
    W_SaveSettings(settings);
}

void W_Close() {
    StopPads();
    DropX11();
    if (window && !offscreenSurface) KeepSettings();
    // An ending by a signal never waits on the display (a server that was
    // stopped would hold it for good): the process's end closes the window.
    if (EndSignalled()) return;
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
    case SDLK_APPLICATION: return 0x5D;
    case SDLK_DELETE: return 0x2E;
    case SDLK_KP_0: return 0x60;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return 0x10;
    case SDLK_LCTRL: case SDLK_RCTRL: return 0x11;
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
        case SDL_WINDOWEVENT_SIZE_CHANGED: HoldToDisplay(); break;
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
    case SDL_KEYDOWN: {
        // F11 and Alt+Enter are the window's own: the game never sees them
        // (and so --record never writes them).  Alt and the keys pressed
        // with it are system keys, not key-downs of the game, either.
        const SDL_Keycode k = e.key.keysym.sym;
        const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
        if (k == SDLK_F11 || (alt && (k == SDLK_RETURN || k == SDLK_KP_ENTER))) {
            if (!e.key.repeat) ToggleFullscreen();
            break;
        }
        if (alt) break;
        if (uintptr_t vk = VirtualKey(k)) {
            FocusKey(vk, (e.key.keysym.mod & KMOD_SHIFT) != 0);
            DeliverKey(vk);
        }
        break;
    }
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
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION:
        PadEvent(e, Active());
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

static void PointerMayHaveMoved();

// SDL's pump asks Xlib four times a frame whether the X server has said
// anything, each a read of the socket.  Once the server has been silent
// for a second, a frame with nothing in Xlib's queue or on the socket
// skips the pump and takes only what SDL's queue holds.  The second covers
// what SDL's X11 pump holds back and hands on at a later call (a focus
// change settles for 200 ms).  After a request, or a reading of the
// pointer, the next frame pumps (the pump sends what Xlib has buffered, and
// what came during a round trip may sit in the library, out of sight of
// the socket); after a present, the next second does.
static constexpr int PUMP_AFTER_EVENTS = 60;   // frames
static int framesWithoutEvents;
static bool connectionUsed = true, presented;

void W_Presented() { presented = true; }

// Handles what is pending; while the window is inactive, waits for events
// until it is active again.  Quit and close end the wait, and once one has
// been seen the game is never held again: it has frames left to run before
// it ends, window active or not.
void W_Events(bool *closed) {
    static bool closing;
    // Once a signal has begun the ending, the frames left run without the
    // display: nothing it does (or fails to do) can hold them.
    if (!window || EndSignalled()) return;
    SDL_Event e;
    bool any = false;
    auto handle = [&] {
        any = true;
        PointerMayHaveMoved();
        if (!H_Event(PageEventOf(e))) HandleEvent(e, closed);
    };
    static unsigned long requestsSeen;
    if (!padsTried && !offscreenSurface && g_frame >= 1) StartPads();
    if (X11InputArrived() || presented) framesWithoutEvents = 0;
    const bool pump = framesWithoutEvents < PUMP_AFTER_EVENTS || connectionUsed ||
                      X11Requests() != requestsSeen;
    connectionUsed = presented = false;
    if (pump) {
        while (SDL_PollEvent(&e)) handle();
        requestsSeen = X11Requests();
    } else {
        // The pads are read even when the display's side is skipped.
        if (padsStarted) SDL_GameControllerUpdate();
        while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) handle();
    }
    H_Update();
    // The rules page holds the game as an inactive window does.
    while ((!Active() || H_Shown()) && !*closed && !closing) {
        if (!SDL_WaitEvent(&e)) break;
        handle();
        while (SDL_PollEvent(&e)) handle();
        H_Update();
    }
    if (*closed) {
        closing = true;
        H_Closing();
    }
    PadFrame(Active() && !H_Shown());
    framesWithoutEvents = any ? 0 : std::min(framesWithoutEvents + 1, PUMP_AFTER_EVENTS);
}

// ---------------------------------------------------------------------------
// The live mouse
// ---------------------------------------------------------------------------

// A pointer read by the pacing just before the frame starts, so that the
// round trip to the display server falls in the wait, not in the frame.
static bool pointerReady;
static int readyX, readyY;

// The last answer of the X server, and whether it still holds.  The pointer
// moves against the window only in ways the server tells the window of
// while the pointer is over it: a motion (a warp included), a crossing, the
// window moved or resized.  Over another window, or with a button held,
// nothing need be told, and the server is asked every frame; and once in a
// while in any case.
static bool askedValid;
static int askedX, askedY;
static int framesSinceAsked;
static constexpr int ASK_AT_LEAST_EVERY = 30;   // frames

static bool quietAtDeadline;       // the pacing's wait saw nothing come

static void PointerMayHaveMoved() { askedValid = false; }

// True when the pointer cannot have moved against the window since the
// server was last asked, as far as the events handled so far tell.
static bool PointerSettled() {
    return askedValid && !buttonsDown && framesSinceAsked < ASK_AT_LEAST_EVERY && window &&
           SDL_GetMouseFocus() == window;
}

// The pointer relative to the client area, in the window's logical units.
static void PointerInWindow(int *x, int *y) {
    *x = *y = 0;
    if (!window) return;
    if (EndSignalled()) {   // no round trip while the run ends
        *x = askedX;
        *y = askedY;
        return;
    }
    const bool quiet = quietAtDeadline;
    quietAtDeadline = false;
    if (PointerSettled() && (quiet || !X11InputArrived())) {
        ++framesSinceAsked;
        *x = askedX;
        *y = askedY;
        return;
    }
    connectionUsed = true;   // a round trip
    if (X11Pointer(x, y)) {
        askedX = *x;
        askedY = *y;
        askedValid = true;
        framesSinceAsked = 0;
        return;
    }
    askedValid = false;
    int gx = 0, gy = 0, wx = 0, wy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(window, &wx, &wy);
    *x = gx - wx;
    *y = gy - wy;
}

// The pacing's wait for the frame ends early when the X server says
// something; a wait that reached its deadline has told the pointer's
// reading that nothing came.
bool W_WaitUntilInput(int64_t until) {
    const bool arrived = X11WaitForInput(until);
    quietAtDeadline = !arrived;
    return arrived;
}

void W_ReadPointerAhead() {
    PointerInWindow(&readyX, &readyY);
    pointerReady = true;
}

bool W_PointerSettled() { return PointerSettled(); }

static int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

GamePoint PictureToGame(const PictureRect &r, int dx, int dy) {
    if (r.w <= 0 || r.h <= 0) return GamePoint{dx, dy};
    return GamePoint{static_cast<int32_t>(FloorDiv(static_cast<int64_t>(dx - r.x) * 640, r.w)),
                     static_cast<int32_t>(FloorDiv(static_cast<int64_t>(dy - r.y) * 480, r.h))};
}

// A pointer in the window's logical units to game pixels: to drawable
// pixels (HiDPI), then back through the picture's place in the drawable.
static GamePoint WindowToGame(int px, int py) {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GetWindowSizeInPixels(window, &dw, &dh);
    if (ww > 0 && wh > 0 && dw > 0 && dh > 0 && (ww != dw || wh != dh)) {
        px = static_cast<int>(FloorDiv(static_cast<int64_t>(px) * dw, ww));
        py = static_cast<int>(FloorDiv(static_cast<int64_t>(py) * dh, wh));
    }
    return PictureToGame(W_PictureRect(), px, py);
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
    const GamePoint g = window ? WindowToGame(px, py) : GamePoint{px, py};
    in->x = g.x;
    in->y = g.y;
    in->buttons = held;
    in->wheel = wheelSum;
}

