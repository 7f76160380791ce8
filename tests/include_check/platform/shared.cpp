#include "internal.h"
#include "sdl/backend.h"
#include <SDL.h>
#include <emscripten.h>
#include <X11/Xlib.h>
#include <sys/stat.h>
#include <vector>

// SDL_Window belongs to the backend: a comment may say so.
SDL_Window *Handle() {
    return nullptr;
}
