/* xtool.c -- what the window tests need of X beyond xdotool:
 *
 *   xtool close WINDOW        ask the window to close, as its close box does
 *                             (a WM_DELETE_WINDOW message)
 *   xtool grab WINDOW FILE    write what the window shows as a binary PPM
 *
 * WINDOW is a window id as xdotool prints it.
 */
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* A window that went away in the meantime is no fault of the caller's. */
static int xerror;
static int OnXError(Display *dpy, XErrorEvent *e) {
    (void)dpy;
    xerror = e->error_code;
    return 0;
}

static int Close(Display *dpy, Window win) {
    XEvent ev;
    memset(&ev, 0, sizeof ev);
    ev.xclient.type = ClientMessage;
    ev.xclient.window = win;
    ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = (long)XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    ev.xclient.data.l[1] = CurrentTime;
    if (!XSendEvent(dpy, win, False, NoEventMask, &ev)) return 1;
    XSync(dpy, False);
    return xerror ? 1 : 0;
}

static int Shift(unsigned long mask) {
    int s = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

static int Grab(Display *dpy, Window win, const char *file) {
    XWindowAttributes at;
    if (!XGetWindowAttributes(dpy, win, &at) || xerror) {
        fprintf(stderr, "xtool: no window %lu\n", (unsigned long)win);
        return 1;
    }
    XImage *img = XGetImage(dpy, win, 0, 0, (unsigned)at.width, (unsigned)at.height, AllPlanes,
                            ZPixmap);
    if (!img) {
        fprintf(stderr, "xtool: cannot read the window\n");
        return 1;
    }
    FILE *f = fopen(file, "wb");
    if (!f) {
        XDestroyImage(img);
        return 1;
    }
    fprintf(f, "P6\n%d %d\n255\n", at.width, at.height);
    const int rs = Shift(img->red_mask), gs = Shift(img->green_mask), bs = Shift(img->blue_mask);
    for (int y = 0; y < at.height; ++y)
        for (int x = 0; x < at.width; ++x) {
            const unsigned long p = XGetPixel(img, x, y);
            const unsigned char rgb[3] = {(unsigned char)((p & img->red_mask) >> rs),
                                          (unsigned char)((p & img->green_mask) >> gs),
                                          (unsigned char)((p & img->blue_mask) >> bs)};
            fwrite(rgb, 1, 3, f);
        }
    fclose(f);
    XDestroyImage(img);
    return 0;
}

int main(int argc, char **argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: xtool close WINDOW | grab WINDOW FILE\n");
        return 2;
    }
    Display *dpy = XOpenDisplay(NULL);
    if (!dpy) {
        fprintf(stderr, "xtool: no display\n");
        return 2;
    }
    XSetErrorHandler(OnXError);
    const Window win = (Window)strtoul(argv[2], NULL, 0);
    int rc = 2;
    if (strcmp(argv[1], "close") == 0) rc = Close(dpy, win);
    else if (strcmp(argv[1], "grab") == 0 && argc == 4) rc = Grab(dpy, win, argv[3]);
    XCloseDisplay(dpy);
    return rc;
}
