// snd_fluid_lib.cpp -- FluidSynth loaded while the game starts, not before.
//
// FluidSynth and what it brings (GLib, JACK, libsndfile and their codecs,
// readline, ...) are some fifty libraries; linked into the program, the
// dynamic linker maps and relocates them all before main, about 5 ms of
// every start.  Here the program does not link it: the FluidSynth calls the
// mixer and the synths make are defined below and go to the library opened
// at run time, which SoundLibraryAhead starts on a thread of its own once
// the window is open (that thread touches nothing of SDL; FluidSynth's own
// SDL calls come later, from the calls below).  The first call waits for the load to be done.
// When the library cannot be opened, one line says why, and every call
// fails as FluidSynth's own do: there is no synth, so no music.
#include "sys.h"

#include <fluidsynth.h>


#include <cstdio>
#include <mutex>
#include <thread>

#define VELMORA_FLUID_CALLS(X)                                                                    \
    X(fluid_settings_t *, new_fluid_settings, (void), (), nullptr)                                \
    X(void, delete_fluid_settings, (fluid_settings_t * s), (s), )                                 \
    X(fluid_synth_t *, new_fluid_synth, (fluid_settings_t * s), (s), nullptr)                     \
    X(void, delete_fluid_synth, (fluid_synth_t * s), (s), )                                       \
    X(int, fluid_is_soundfont, (const char *f), (f), 0)                                           \
    X(fluid_log_function_t, fluid_set_log_function, (int l, fluid_log_function_t f, void *d),     \
      (l, f, d), nullptr)                                                                         \
    X(int, fluid_settings_get_type, (fluid_settings_t * s, const char *n), (s, n),                \
      FLUID_NO_TYPE)                                                                              \
    X(int, fluid_settings_getnum, (fluid_settings_t * s, const char *n, double *v), (s, n, v),    \
      FLUID_FAILED)                                                                               \
    X(int, fluid_settings_setint, (fluid_settings_t * s, const char *n, int v), (s, n, v),        \
      FLUID_FAILED)                                                                               \
    X(int, fluid_settings_setnum, (fluid_settings_t * s, const char *n, double v), (s, n, v),     \
      FLUID_FAILED)                                                                               \
    X(int, fluid_settings_setstr, (fluid_settings_t * s, const char *n, const char *v),           \
      (s, n, v), FLUID_FAILED)                                                                    \
    X(int, fluid_synth_sfload, (fluid_synth_t * s, const char *f, int r), (s, f, r),              \
      FLUID_FAILED)                                                                               \
    X(int, fluid_synth_set_interp_method, (fluid_synth_t * s, int c, int m), (s, c, m),           \
      FLUID_FAILED)                                                                               \
    X(int, fluid_synth_all_sounds_off, (fluid_synth_t * s, int c), (s, c), FLUID_FAILED)          \
    X(int, fluid_synth_system_reset, (fluid_synth_t * s), (s), FLUID_FAILED)                      \
    X(int, fluid_synth_cc, (fluid_synth_t * s, int c, int n, int v), (s, c, n, v), FLUID_FAILED)  \
    X(int, fluid_synth_channel_pressure, (fluid_synth_t * s, int c, int v), (s, c, v),            \
      FLUID_FAILED)                                                                               \
    X(int, fluid_synth_key_pressure, (fluid_synth_t * s, int c, int k, int v), (s, c, k, v),      \
      FLUID_FAILED)                                                                               \
    X(int, fluid_synth_noteoff, (fluid_synth_t * s, int c, int k), (s, c, k), FLUID_FAILED)       \
    X(int, fluid_synth_noteon, (fluid_synth_t * s, int c, int k, int v), (s, c, k, v),            \
      FLUID_FAILED)                                                                               \
    X(int, fluid_synth_pitch_bend, (fluid_synth_t * s, int c, int v), (s, c, v), FLUID_FAILED)    \
    X(int, fluid_synth_program_change, (fluid_synth_t * s, int c, int p), (s, c, p),              \
      FLUID_FAILED)                                                                               \
    X(int, fluid_synth_sysex,                                                                     \
      (fluid_synth_t * s, const char *d, int n, char *r, int *rn, int *h, int dry),               \
      (s, d, n, r, rn, h, dry), FLUID_FAILED)                                                     \
    X(int, fluid_synth_get_active_voice_count, (fluid_synth_t * s), (s), FLUID_FAILED)            \
    X(int, fluid_synth_write_float,                                                               \
      (fluid_synth_t * s, int n, void *l, int lo, int li, void *r, int ro, int ri),               \
      (s, n, l, lo, li, r, ro, ri), FLUID_FAILED)

namespace {

struct Calls {
#define VELMORA_FLUID_POINTER(ret, name, params, args, fail) ret(*name) params = nullptr;
    VELMORA_FLUID_CALLS(VELMORA_FLUID_POINTER)
#undef VELMORA_FLUID_POINTER
};

Calls calls;
bool loaded = false;
std::once_flag loading;

void Load() {
    const char *file = HostFluidSynthLibrary();
    std::string why;
    void *lib = HostLoadLibrary(file, &why);
    if (!lib) {
        std::fprintf(stderr, "velmora: no music: %s\n", why.c_str());
        return;
    }
    Calls found;
    const char *missing = nullptr;
#define VELMORA_FLUID_FIND(ret, name, params, args, fail)                  \
    found.name = reinterpret_cast<ret(*) params>(HostLibraryFunction(lib, #name));       \
    if (!found.name && !missing) missing = #name;
    VELMORA_FLUID_CALLS(VELMORA_FLUID_FIND)
#undef VELMORA_FLUID_FIND
    if (missing) {
        std::fprintf(stderr, "velmora: no music: %s has no %s\n", file, missing);
        return;
    }
    calls = found;
    loaded = true;
}

const Calls *Get() {
    std::call_once(loading, Load);
    return loaded ? &calls : nullptr;
}

}  // namespace

void SoundLibraryAhead() {
    // Detached: the process may end while it loads (a --help); the loader
    // itself holds the exit back until the library is in.
    std::thread([] { Get(); }).detach();
}

bool SoundLibraryLoaded() { return Get() != nullptr; }

#define VELMORA_FLUID_DEFINE(ret, name, params, args, fail) \
    extern "C" ret name params {                            \
        const Calls *lib_ = Get();                          \
        if (!lib_) return fail;                             \
        return lib_->name args;                             \
    }
VELMORA_FLUID_CALLS(VELMORA_FLUID_DEFINE)
#undef VELMORA_FLUID_DEFINE
