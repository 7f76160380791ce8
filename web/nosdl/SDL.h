// The web build has none of the desktop libraries: SDL.h is not to be used here.
#error "SDL.h is not part of the web build"
