// The web build has none of the desktop libraries: SDL_image.h is not to be used here.
#error "SDL_image.h is not part of the web build"
