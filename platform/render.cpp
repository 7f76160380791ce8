// render.cpp -- which renderer draws, and the calls that go to it.
//
// OpenGL where the machine has a GPU to run it; the software renderer
// where it has none: then Mesa would draw the GL frames on the CPU anyway
// (llvmpipe), at many times the cost of drawing them directly, and with
// LLVM loaded.  Headless runs always draw in software, so a screenshot is
// the same picture on every machine.
#include "render.h"
#include "host.h"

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
Kind active = NONE;     // what draws now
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
    if (!SWR_Init(!headlessRun)) return false;
    active = SOFTWARE;
    return true;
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
    if (active != NONE) return true;
    if (chosen == NONE) R_Choose(g_opt.headless);
    bool ok = false;
    if (chosen == GL) {
        ok = GLR_Init(automatic);
        if (ok) {
            active = GL;
        } else if (automatic) {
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

void R_Shutdown() {
    if (active == GL) GLR_Shutdown();
    if (active == SOFTWARE) SWR_Shutdown();
    active = NONE;
}

bool R_Active() { return active != NONE; }

// Frames in which tests have the renderer lost (testing.h).
static long lostFirst = 1, lostLast = 0;

void TestLoseRenderer(long first, long last) {
    lostFirst = first;
    lostLast = last;
}

bool R_Ready() {
    if (g_frame >= lostFirst && g_frame <= lostLast) return false;
    return active != GL || !GLR_Lost();
}

const char *R_Name() {
    switch (active) {
    case GL: return "gl";
    case SOFTWARE: return "software";
    default: return "none";
    }
}

void R_UploadTexture(TextureData *tex) {
    if (active == GL) GLR_UploadTexture(tex);
    if (active == SOFTWARE) SWR_UploadTexture(tex);
}

void R_DeleteTexture(TextureData *tex) {
    if (active == GL) GLR_DeleteTexture(tex);
    if (active == SOFTWARE) SWR_DeleteTexture(tex);
}

void R_Clear(uint32_t argb) {
    if (active == GL) GLR_Clear(argb);
    if (active == SOFTWARE) RS_Clear(argb);
}

void R_SetState(int alphaTest, int blendMode) {
    if (active == GL) GLR_SetState(alphaTest, blendMode);
    // Any blend mode but 0 is source-alpha blending, as in the shader.
    if (active == SOFTWARE) RS_SetState(alphaTest != 0, blendMode != 0);
}

void R_DrawQuads(const TextureData *tex, const Quad *quads, int count) {
    if (!quads || count <= 0) return;
    if (active == GL) GLR_DrawQuads(tex, quads, count);
    if (active == SOFTWARE) SWR_DrawQuads(tex, quads, count);
}

void R_Present() {
    if (active == GL) GLR_Present();
    if (active == SOFTWARE) SWR_Present();
}

void R_ReadPixels(std::vector<uint8_t> &rgba) {
    if (active == GL) {
        GLR_ReadPixels(rgba);
        return;
    }
    rgba.assign(static_cast<size_t>(RS_WIDTH) * RS_HEIGHT * 4, 0);
    if (active == SOFTWARE) RS_CopyRGBA(rgba.data());
}
