// page_event.cpp -- the window's SDL events in the rules page's words.
#include "sdl/sdl_local.h"

#include <SDL.h>

PageEvent PageEventOf(const SDL_Event &e) {
    PageEvent p;
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        p.kind = e.type == SDL_KEYDOWN ? PageEvent::KEY_PRESS : PageEvent::KEY_RELEASE;
        p.repeat = e.key.repeat != 0;
        const SDL_Keycode sym = e.key.keysym.sym;
        const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
        if (sym == SDLK_F11 || (alt && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER)))
            p.key = PageEvent::KEY_WINDOWS;
        else if (sym == SDLK_F1)
            p.key = PageEvent::KEY_F1;
        else if (sym == SDLK_ESCAPE)
            p.key = PageEvent::KEY_ESCAPE;
        else if (sym == SDLK_PAGEDOWN)
            p.key = PageEvent::KEY_PAGE_DOWN;
        else if (sym == SDLK_PAGEUP)
            p.key = PageEvent::KEY_PAGE_UP;
        else if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER)
            p.key = PageEvent::KEY_RETURN;
        else if (sym == SDLK_SPACE)
            p.key = PageEvent::KEY_SPACE;
        else if (sym == SDLK_BACKSPACE)
            p.key = PageEvent::KEY_BACKSPACE;
        else if (sym == SDLK_LEFT)
            p.key = PageEvent::KEY_LEFT;
        else if (sym == SDLK_RIGHT)
            p.key = PageEvent::KEY_RIGHT;
        else if (sym == SDLK_UP)
            p.key = PageEvent::KEY_UP;
        else if (sym == SDLK_DOWN)
            p.key = PageEvent::KEY_DOWN;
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
        p.button = e.button.button == SDL_BUTTON_LEFT    ? 1
                   : e.button.button == SDL_BUTTON_RIGHT  ? 2
                   : e.button.button == SDL_BUTTON_MIDDLE ? 4
                                                          : 0;
        break;
    case SDL_MOUSEWHEEL: p.kind = PageEvent::WHEEL; break;
    case SDL_WINDOWEVENT: p.kind = PageEvent::WINDOW_CHANGED; break;
    default: break;
    }
    return p;
}
