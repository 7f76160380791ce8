// The web build has none of the desktop libraries: SDL_syswm.h is not to be used here.
#error "SDL_syswm.h is not part of the web build"
