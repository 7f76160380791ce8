// web_window.cpp -- the window side of the browser and Node builds.
//
// Under Node there is no window: only headless runs.  In the page the
// canvas is the window; web/velmora-page.js gathers its mouse, touch and key
// events, shows the pictures and keeps the records in IndexedDB.  The frame
// loop is the game's own, blocking loop: between frames it sleeps (the
// page's event loop runs meanwhile), and while the page is hidden or has
// lost the focus no frame runs at all, as with an inactive window.
#include "focus.h"
#include "internal.h"
#include "web/web.h"

#include <emscripten.h>

#include <cstdio>

static bool InPage() { return EM_ASM_INT({ return Module.velmoraPage ? 1 : 0; }) != 0; }

// Under Node a window run ends as the desktop's does where there is no
// display: one line, and the exit status of a failed start.
bool W_Open(const char *name, int, int, bool offscreen) {
    if (offscreen) return false;
    if (InPage()) return true;
    std::fprintf(stderr, "%s: cannot open a window: no display (Node has none; run it with --headless)\n", name);
    return false;
}
void W_Close() {}

// The page takes the Web Locks API's lock before it starts the game; a
// second tab never gets here.
LockResult LockInstance(const std::string &, std::string *) { return LOCK_TAKEN; }

void W_ErrorBox(const char *title, const char *text) {
    std::fprintf(stderr, "%s: %s\n", title, text);
    if (InPage()) EM_ASM({ Module.velmoraPage.error(UTF8ToString($0)); }, text);
}

static bool framesBegun;
bool PageFramesBegun() { return framesBegun; }

void W_Events(bool *closed) {
    framesBegun = true;
    EM_ASM({ Module.velmoraPage.frame = $0; }, static_cast<int>(g_frame));   // frames run so far
    PageFillPictures(false);
    // Inactive: wait, running nothing, until the page is shown and focused.
    while (!EM_ASM_INT({ return Module.velmoraPage.active() ? 1 : 0; })) emscripten_sleep(100);
    for (;;) {
        const int key = EM_ASM_INT({ return Module.velmoraPage.nextKey(); });
        if (key < 0) break;
        // The page marks a Tab pressed with Shift by 0x100.
        const uintptr_t vk = static_cast<uintptr_t>(key & 0xFF);
        FocusKey(vk, (key & 0x100) != 0);
        DeliverKey(vk);
    }
    // The gamepad, when the page has one: held bits, those pressed since in the upper half.
    const int pad = EM_ASM_INT({ return Module.velmoraPage.pad ? Module.velmoraPage.pad() : 0; });
    if (FocusPad(pad & 0xFFFF, pad >> 16)) DeliverKey(27);
    *closed = false;
}

void W_Presented() {}

bool W_TakeExposed() { return EM_ASM_INT({ return Module.velmoraPage.takeExposed() ? 1 : 0; }) != 0; }

// 60 frames a second whatever the display's rate: the page keeps a clock
// of frame times, and a frame that is due runs at once.  The sound of the
// frame goes out first.
void W_Pace(int fps) {
    A_PageFrame();
    const int wait = EM_ASM_INT({ return Module.velmoraPage.untilNextFrame($0); }, fps);
    emscripten_sleep(wait > 0 ? wait : 0);
}

void W_Sample(LiveInput *in) {
    *in = LiveInput{};
    in->x = EM_ASM_INT({ return Module.velmoraPage.mouse.x; });
    in->y = EM_ASM_INT({ return Module.velmoraPage.mouse.y; });
    in->buttons = EM_ASM_INT({ return Module.velmoraPage.mouse.buttons; });
    in->wheel = EM_ASM_INT({ return Module.velmoraPage.mouse.wheel; });
}

// The page keeps no window settings and shows its own rules at the first
// start (web/velmora-page.js): the game's rules page never comes up by
// itself here.
bool W_FirstStart() { return false; }

// The canvas is the picture itself; the page scales it.
PictureRect W_PictureRect() { return {0, 0, 640, 480, false}; }

void PagePresent(const uint8_t *rgba, int y0, int y1) {
    EM_ASM({ if (Module.velmoraPage) Module.velmoraPage.present($0, $1, $2); }, rgba, y0, y1);
}

// The page is being hidden or left: the game keeps its records as at a
// session's end, since a closed tab never runs the shutdown.
extern "C" EMSCRIPTEN_KEEPALIVE void velmora_page_hidden() { SessionEndCallback(); }

// No signals reach the game here: a page is closed (and its records kept)
// by the page, and Node's own handlers end a Node run.
void InstallEndHandlers() {}
void NoteRecordsRead() {}
bool EndSignalled() { return false; }
void StartEndWatcher() {}
