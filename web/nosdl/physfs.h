// The web build has none of the desktop libraries: physfs.h is not to be used here.
#error "physfs.h is not part of the web build"
