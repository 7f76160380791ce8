// The web build has none of the desktop libraries: SDL_opengl.h is not to be used here.
#error "SDL_opengl.h is not part of the web build"
