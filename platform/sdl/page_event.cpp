// page_event.cpp -- the window's SDL events in the rules page's words.
#include "sdl/sdl_local.h"

#include <SDL.h>

namespace {

struct KeyName {
    SDL_Keycode sym;
    PageEvent::Key key;
};
// Return and keypad Enter share one page key, so the page cannot tell them apart. A key missing
// here leaves p.key at its default, though the press or release is still reported.
const KeyName kKeys[] = {
    {SDLK_F1, PageEvent::KEY_F1},           {SDLK_ESCAPE, PageEvent::KEY_ESCAPE},
    {SDLK_RETURN, PageEvent::KEY_RETURN},   {SDLK_KP_ENTER, PageEvent::KEY_RETURN},
    {SDLK_SPACE, PageEvent::KEY_SPACE},     {SDLK_BACKSPACE, PageEvent::KEY_BACKSPACE},
    {SDLK_PAGEDOWN, PageEvent::KEY_PAGE_DOWN}, {SDLK_PAGEUP, PageEvent::KEY_PAGE_UP},
    {SDLK_LEFT, PageEvent::KEY_LEFT},       {SDLK_RIGHT, PageEvent::KEY_RIGHT},
    {SDLK_UP, PageEvent::KEY_UP},           {SDLK_DOWN, PageEvent::KEY_DOWN},
};

}  // namespace

// Starts from a default PageEvent and fills in only what the event's type calls for; a type not
// handled below returns it as constructed.
PageEvent PageEventOf(const SDL_Event &e) {
    PageEvent p;
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        p.kind = e.type == SDL_KEYDOWN ? PageEvent::KEY_PRESS : PageEvent::KEY_RELEASE;
        p.repeat = e.key.repeat != 0;
        const SDL_Keycode sym = e.key.keysym.sym;
        const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
        // Tested before the table, where Alt+Return would otherwise match SDLK_RETURN and arrive
        // as KEY_RETURN.
        if (sym == SDLK_F11 || (alt && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER))) {
            p.key = PageEvent::KEY_WINDOWS;
            break;
        }
        for (const KeyName &k : kKeys)
            if (k.sym == sym) p.key = k.key;
        break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        p.kind = e.type == SDL_CONTROLLERBUTTONDOWN ? PageEvent::PAD_PRESS : PageEvent::PAD_RELEASE;
        p.pad = PadBit(e.cbutton.button);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        p.kind = e.type == SDL_MOUSEBUTTONDOWN ? PageEvent::BUTTON_PRESS : PageEvent::BUTTON_RELEASE;
        // Each button gets its own bit, unlike SDL's numbering: right is 3 there and 2 here,
        // middle is 2 there and 4 here.
        p.button = e.button.button == SDL_BUTTON_LEFT    ? 1
                   : e.button.button == SDL_BUTTON_RIGHT  ? 2
                   : e.button.button == SDL_BUTTON_MIDDLE ? 4
                                                          : 0;
        break;
    case SDL_MOUSEWHEEL: p.kind = PageEvent::WHEEL; break;
    // The subtype is not passed on: a move and a resize look the same.
    case SDL_WINDOWEVENT: p.kind = PageEvent::WINDOW_CHANGED; break;
    default: break;
    }
    return p;
}
