// renderer.cpp -- which renderer draws on the desktop: it starts one and
// hands its table to R_Use (render.cpp).
//
// OpenGL where the machine has a GPU to run it; the software renderer
// where it has none: then Mesa would draw the GL frames on the CPU anyway
// (llvmpipe), at many times the cost of drawing them directly, and with
// LLVM loaded.  Headless runs always draw in software, so a screenshot is
// the same picture on every machine.
#include "gl/render_gl.h"
#include "sys.h"
#include "soft/render_soft.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

const std::string &AppName();   // core.cpp

namespace {

enum Kind { NONE, GL, SOFTWARE };

Kind chosen = NONE;     // what R_Init starts
bool automatic;         // --renderer auto: GL may fall back to software
bool headlessRun;
std::string reason;     // why, for --verbose

// Mesa's CPU rasterisers, by the names their contexts give.
bool DrawsOnTheCpu(const std::string &renderer) {
    std::string low = renderer;
    std::transform(low.begin(), low.end(), low.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char *name : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (low.find(name) != std::string::npos) return true;
    return false;
}

void Say() {
    if (g_opt.verbose)
        std::fprintf(stderr, "velmora: renderer: %s (%s)\n", R_Name(), reason.c_str());
}

bool StartSoftware() {
    const Renderer *r = SWR_Start(!headlessRun);
    R_Use(r);
    return r != nullptr;
}

}  // namespace

void R_Choose(bool headless) {
    headlessRun = headless;
    automatic = false;
    const std::string &want = g_opt.renderer;
    if (want == "gl") {
        chosen = GL;
        reason = "--renderer gl";
    } else if (want == "software") {
        chosen = SOFTWARE;
        reason = "--renderer software";
    } else if (headless) {
        chosen = SOFTWARE;
        reason = "headless";
    } else if (!HostMayHaveGpu()) {
        chosen = SOFTWARE;
        reason = "no GPU: no DRI render node";
    } else {
        automatic = true;
        const std::string gpu = HostProbeGlRenderer();
        if (gpu.empty()) {
            chosen = SOFTWARE;
            reason = "no GL context on this display";
        } else if (DrawsOnTheCpu(gpu)) {
            chosen = SOFTWARE;
            reason = "GL would draw on the CPU: " + gpu;
        } else {
            chosen = GL;
            reason = gpu;
        }
    }
    // Else SDL 2.26 may put the window surface on a GL texture, recreating
    // the window under the window module's feet.
    if (chosen == SOFTWARE) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

bool R_WantsGLWindow() { return chosen == GL; }

bool R_Init() {
    if (R_Active()) return true;
    if (chosen == NONE) R_Choose(g_opt.headless);
    bool ok = false;
    if (chosen == GL) {
        const Renderer *r = GLR_Start(automatic);
        R_Use(r);
        ok = r != nullptr;
        if (!ok && automatic) {
            // The probe's context worked but this one does not: draw in
            // software, on a window made again without GL.
            reason = "the GL context failed: " + std::string(SDL_GetError());
            chosen = SOFTWARE;
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            W_Close();
            ok = W_Open(AppName().c_str(), 640, 480, false) && StartSoftware();
        }
    } else {
        ok = StartSoftware();
    }
    if (ok) Say();
    return ok;
}
