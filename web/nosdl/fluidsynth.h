// The web build has none of the desktop libraries: fluidsynth.h is not to be used here.
#error "fluidsynth.h is not part of the web build"
