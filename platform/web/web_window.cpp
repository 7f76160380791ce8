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

// The rules page (help.cpp) hears the page's keys and buttons first, in
// its neutral words; what it takes never reaches the game.
static PageEvent::Key PageKeyOf(int vk) {
    switch (vk) {
    case 0x70: return PageEvent::KEY_F1;
    case 27: return PageEvent::KEY_ESCAPE;
    case 13: return PageEvent::KEY_RETURN;
    case 32: return PageEvent::KEY_SPACE;
    case 8: return PageEvent::KEY_BACKSPACE;
    case 0x21: return PageEvent::KEY_PAGE_UP;
    case 0x22: return PageEvent::KEY_PAGE_DOWN;
    case 0x25: return PageEvent::KEY_LEFT;
    case 0x26: return PageEvent::KEY_UP;
    case 0x27: return PageEvent::KEY_RIGHT;
    case 0x28: return PageEvent::KEY_DOWN;
    default: return PageEvent::KEY_OTHER;
    }
}

static int32_t heldButtons;    // the page's buttons at the last look
static int32_t takenButtons;   // buttons whose press the rules page took, until their release
static bool rulesUp;           // what the page was last told

// The page's buttons as presses and releases: a press since the last look
// counts even when it is already over.
static void PumpButtons() {
    const int32_t now = EM_ASM_INT({ return Module.velmoraPage.mouse.buttons; }) & 7;
    const int32_t downs = EM_ASM_INT({ return Module.velmoraPage.takeDowns(); }) & 7;
    for (int32_t bit = 1; bit <= 4; bit <<= 1) {
        if ((downs | (now & ~heldButtons)) & bit) {
            PageEvent e;
            e.kind = PageEvent::BUTTON_PRESS;
            e.button = bit;
            if (H_Event(e)) takenButtons |= bit;
        }
        if (!(now & bit) && ((heldButtons | downs) & bit)) {
            PageEvent e;
            e.kind = PageEvent::BUTTON_RELEASE;
            e.button = bit;
            if (H_Event(e)) takenButtons &= ~bit;
        }
    }
    heldButtons = now;
}

// The page's keys: the rules page's first, the rest to the game.
static void PumpKeys() {
    for (;;) {
        const int key = EM_ASM_INT({ return Module.velmoraPage.nextKey(); });
        if (key < 0) break;
        // The page marks a Tab pressed with Shift by 0x100.
        const uintptr_t vk = static_cast<uintptr_t>(key & 0xFF);
        PageEvent e;
        e.kind = PageEvent::KEY_PRESS;
        e.key = PageKeyOf(static_cast<int>(vk));
        if (H_Event(e)) continue;
        FocusKey(vk, (key & 0x100) != 0);
        DeliverKey(vk);
    }
}

static void TellRules() {
    if (H_Shown() == rulesUp) return;
    rulesUp = H_Shown();
    EM_ASM({ Module.velmoraPage.setGameRules($0); }, rulesUp ? 1 : 0);
}

void W_Events(bool *closed) {
    framesBegun = true;
    EM_ASM({ Module.velmoraPage.frame = $0; }, static_cast<int>(g_frame));   // frames run so far
    PageFillPictures(false);
    // Inactive or under the rules page: wait, running nothing, until the
    // page is shown and focused and the rules page gone.  The keys and
    // buttons are looked at only while the page is active.
    for (;;) {
        if (EM_ASM_INT({ return Module.velmoraPage.active() ? 1 : 0; })) {
            if (H_Shown()) {
                EM_ASM({ Module.velmoraPage.settleTaps(); });
                // The pad turns and closes the page as on the desktop.
                const int pad = EM_ASM_INT({ return Module.velmoraPage.pad ? Module.velmoraPage.pad() : 0; });
                for (int bit = 1; bit <= PAD_BACK; bit <<= 1) {
                    if (!((pad >> 16) & bit)) continue;
                    PageEvent e;
                    e.kind = PageEvent::PAD_PRESS;
                    e.pad = bit;
                    H_Event(e);
                }
            }
            PumpKeys();
            PumpButtons();
            H_Update();
            TellRules();
            if (!H_Shown()) break;
            emscripten_sleep(16);
        } else {
            emscripten_sleep(100);
        }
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
    in->buttons = EM_ASM_INT({ return Module.velmoraPage.mouse.buttons; }) & ~takenButtons;
    in->wheel = EM_ASM_INT({ return Module.velmoraPage.mouse.wheel; });
}

// The page keeps no window settings: its first start is the one without
// its own settings in localStorage (web/velmora-page.js).
bool W_FirstStart() {
    return !g_opt.headless && InPage() && EM_ASM_INT({ return Module.velmoraPage.firstStart ? 1 : 0; }) != 0;
}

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
