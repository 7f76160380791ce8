// expose.cpp -- notices when the window's contents were lost, so that an
// unchanged frame is drawn again all the same.
#include "internal.h"

#include <SDL.h>

static bool exposed = true;
static bool watching;
static unsigned exposures;

static int WatchWindow(void *, SDL_Event *e) {
    if (e->type == SDL_WINDOWEVENT) {
        switch (e->window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            exposed = true;
            ++exposures;
            break;
        default:
            break;
        }
    }
    return 0;
}

bool W_TakeExposed() {
    if (!watching) {
        SDL_AddEventWatch(WatchWindow, nullptr);
        watching = true;
    }
    const bool was = exposed;
    exposed = false;
    return was;
}

unsigned W_Exposures() { return exposures; }
