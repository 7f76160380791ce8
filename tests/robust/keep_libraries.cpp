// keep_libraries.cpp -- linked into every program of the sanitizer build
// only.  The graphics driver's libraries are unloaded when the window or
// the offscreen surface closes; what they still pointed to is then reported
// as leaked, without a name, because the memory that held the pointers is
// gone.  Kept loaded to the end, they leak nothing, and the leak check
// stays on for everything, the window runs included.
extern "C" __attribute__((visibility("default"))) int dlclose(void *) { return 0; }
