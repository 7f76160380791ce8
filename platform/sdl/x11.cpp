// x11.cpp -- the X server asked directly, beside SDL: the pointer, whether
// input has come, a window manager, and the connection cut from any thread.
// Elsewhere than on X every answer is the one that asks SDL instead.
#include "sdl/sdl_local.h"

#include <SDL.h>
#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <poll.h>
#include <sys/socket.h>
#endif
#include <atomic>
#include <ctime>

#if defined(SDL_VIDEO_DRIVER_X11)
// Through the X library SDL already uses, loaded by name so that the
// program links no X library of its own.
//
// SDL's global mouse state on X is refreshed by raw input events only, so a
// pointer moved by a warp (as input tools and test drivers move it) would
// stay where it was.  The X server itself always knows: ask it for the
// pointer relative to the window.
using QueryPointerFn = int (*)(Display *, ::Window, ::Window *, ::Window *, int *, int *, int *,
                               int *, unsigned int *);
using InternAtomFn = Atom (*)(Display *, const char *, Bool);
using GetPropertyFn = int (*)(Display *, ::Window, Atom, long, long, Bool, Atom, Atom *, int *,
                              unsigned long *, unsigned long *, unsigned char **);
using FreeFn = int (*)(void *);
static void *x11Library;
static QueryPointerFn queryPointer;
static InternAtomFn internAtom;
static GetPropertyFn getProperty;
static FreeFn xFree;
static Display *x11Display;
static ::Window x11Window;
static std::atomic<int> x11Connection{-1};   // its socket, for W_CutDisplay

void FindX11(SDL_Window *window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    x11Library = SDL_LoadObject("libX11.so.6");
    if (!x11Library) return;
    queryPointer = reinterpret_cast<QueryPointerFn>(SDL_LoadFunction(x11Library, "XQueryPointer"));
    internAtom = reinterpret_cast<InternAtomFn>(SDL_LoadFunction(x11Library, "XInternAtom"));
    getProperty = reinterpret_cast<GetPropertyFn>(SDL_LoadFunction(x11Library, "XGetWindowProperty"));
    xFree = reinterpret_cast<FreeFn>(SDL_LoadFunction(x11Library, "XFree"));
    x11Display = info.info.x11.display;
    x11Window = info.info.x11.window;
    x11Connection = ConnectionNumber(x11Display);
    // Xlib's own handler of a lost connection calls exit(), which runs
    // destructors and may wait on threads: save the records and leave.
    using IOErrorFn = int (*)(Display *);
    using SetIOErrorFn = IOErrorFn (*)(IOErrorFn);
    if (auto set = reinterpret_cast<SetIOErrorFn>(SDL_LoadFunction(x11Library, "XSetIOErrorHandler")))
        set([](Display *) -> int { EndOnLostDisplay(); });
}

void DropX11() {
    queryPointer = nullptr;
    internAtom = nullptr;
    getProperty = nullptr;
    xFree = nullptr;
    x11Connection = -1;
    x11Display = nullptr;
    if (x11Library) SDL_UnloadObject(x11Library);
    x11Library = nullptr;
}

bool X11Pointer(int *x, int *y) {
    if (!queryPointer) return false;
    ::Window root, child;
    int rx, ry;
    unsigned int mask;
    return queryPointer(x11Display, x11Window, &root, &child, &rx, &ry, x, y, &mask) != 0;
}

// Something has come from the X server since the events were last handled
// (a motion, a crossing, the window moved, a raw motion of the device).
// Nothing reads the connection between SDL's pump and the pacing's reading
// of the pointer, so what came since is in Xlib's queue or still unread on
// the socket: one poll tells, with no round trip.
bool X11InputArrived() {
    if (!x11Display || QLength(x11Display) > 0) return true;
    pollfd p{ConnectionNumber(x11Display), POLLIN, 0};
    return poll(&p, 1, 0) != 0;
}

// Waits until the monotonic time given, in ns, or until something comes
// from the X server first; true when something came (or may have: the
// connection cannot be watched).  A signal ends the wait early, as input.
bool X11WaitForInput(int64_t until) {
    if (!x11Display || QLength(x11Display) > 0) return true;
    const int64_t left = until - HostNowNs();
    if (left <= 0) return X11InputArrived();
    const timespec wait{static_cast<time_t>(left / 1000000000), static_cast<long>(left % 1000000000)};
    pollfd p{ConnectionNumber(x11Display), POLLIN, 0};
    return ppoll(&p, 1, &wait, nullptr) != 0;
}

// Xlib's count of the requests it has made: a pump flushes them (its
// first look at the queue sends what is buffered).
unsigned long X11Requests() { return x11Display ? NextRequest(x11Display) : 0; }

// A window manager names its check window on the root window; on a bare X
// server the window gets no frame, and there is none to wait for.
bool X11WindowManager() {
    if (!internAtom || !getProperty || !xFree) return false;
    const Atom check = internAtom(x11Display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    const int got = getProperty(x11Display, DefaultRootWindow(x11Display), check, 0, 1, False,
                                XA_WINDOW, &type, &format, &count, &after, &data);
    const bool named = got == Success && data && count == 1 && format == 32;
    if (data) xFree(data);
    return named;
}

// The ending was begun by a signal and a call to the server has not come
// back (a server that was stopped): the connection is shut, so that the
// call fails and the lost display's ending saves the records.  Safe from
// any thread.
void W_CutDisplay() {
    const int fd = x11Connection.exchange(-1);
    if (fd >= 0) shutdown(fd, SHUT_RDWR);
}
#else
void FindX11(SDL_Window *) {}
void DropX11() {}
bool X11Pointer(int *, int *) { return false; }
bool X11InputArrived() { return true; }
bool X11WaitForInput(int64_t) { return true; }
unsigned long X11Requests() { return 0; }
bool X11WindowManager() { return false; }
void W_CutDisplay() {}
#endif
