// core.cpp -- engine settings, the frame operations and the pump that both
// backends share: demo input, the end-of-run count, trace lines.
#include "demo.h"
#include "focus.h"
#include "internal.h"
#include "outfile.h"
#include "trace.h"

#include <chrono>
#include <cstdio>
#include <ctime>

PlatformOptions g_opt;
long g_frame;

static std::string appName = "Velmora";
static int frameRate = 60;
static bool graphicsStarted;

static Demo demo;
static bool replaying;
static size_t nextMouse, nextEvent;
static int32_t demoX, demoY, demoButtons, demoWheel;

static MouseData mouse;            // the record GetMouseState hands out
static int32_t heldBefore;         // buttons held in the previous frame

static bool endPending;            // EndApplication or the close box seen
static int endCallsLeft;           // PumpMessages calls that still return true

static uint32_t runSeed;
static bool seedTaken;
static std::chrono::steady_clock::time_point runStart;
static bool frameDrawn;            // the last frame reached the back buffer

// ---------------------------------------------------------------------------
// Engine settings
// ---------------------------------------------------------------------------

void SetAppName(const char *name) {
    if (name) appName = name;
    if (TraceOn()) TraceCall("[\"app_name\"," + JsonString(name) + "]");
}

void SetScreenMode(int width, int height, int windowed) {
    if (TraceOn())
        TraceCall("[\"screen_mode\"," + std::to_string(width) + "," + std::to_string(height) + "," +
                  std::to_string(windowed) + "]");
}

void SetFrameRate(int fps) {
    if (fps > 0) frameRate = fps;
    if (TraceOn()) TraceCall("[\"frame_rate\"," + std::to_string(fps) + "]");
}

void SetBootMessages(int on) {
    if (TraceOn()) TraceCall("[\"boot_messages\"," + std::to_string(on) + "]");
}

void ShowSystemCursor() {
    if (TraceOn()) TraceCall("[\"show_cursor\"]");
}

void SelectSubsystems(int mask) {
    if (TraceOn()) TraceCall("[\"subsystems\"," + std::to_string(mask) + "]");
}

const std::string &AppName() { return appName; }

// ---------------------------------------------------------------------------
// Start and end
// ---------------------------------------------------------------------------

bool StartGraphics() {
    bool ok = true;
    if (!g_opt.headless) {
        R_Choose(false);
        // The pictures are decoded on spare cores while the window opens
        // (after the renderer's choice, which may fork a probe).
        PreloadPictures();
        ok = W_Open(appName.c_str(), 640, 480, false) && R_Init();
        // The synthesiser's library loads while the largest pictures are
        // still being decoded, clear of SDL's own start.
        if (ok) SoundLibraryAhead();
    } else if (!g_opt.shots.empty() || g_opt.drawAll) {
        // Drawn in software with no window, unless GL is asked for.
        R_Choose(true);
        ok = (!R_WantsGLWindow() || W_Open(appName.c_str(), 640, 480, true)) && R_Init();
        if (!ok) std::fprintf(stderr, "velmora: no offscreen renderer for --screenshot\n");
    }
    if (ok && R_Active()) {
        UploadAllTextures();
        ApplyRenderState();
    }
    if (ok && !g_opt.headless) StartEndWatcher();
    // Keys and the pad move a focus only in a live window, never in a replay.
    FocusEnable(ok && !g_opt.headless && !replaying);
    // The window's audio device is opened once its first picture is up.
    if (ok) A_Init(g_opt.headless, !g_opt.headless);
    graphicsStarted = ok;
    if (TraceOn()) TraceCall(std::string("[\"start_graphics\",") + (ok ? "true" : "false") + "]");
    return ok;
}

bool GraphicsStarted() { return graphicsStarted; }

// The game's end or the close box: PumpMessages returns true twice more,
// then false.
static void CloseRequested() {
    if (!endPending) {
        endPending = true;
        endCallsLeft = 2;
    }
}

void EndApplication() {
    if (TraceOn()) TraceCall("[\"end_app\"]");
    CloseRequested();
}

uint32_t GetCalendarSeed() {
    if (g_opt.hasSeed) runSeed = g_opt.seed;
    else if (replaying && demo.hasSeed) runSeed = demo.seed;
    else runSeed = static_cast<uint32_t>(std::time(nullptr));
    seedTaken = true;
    if (TraceOn()) TraceCall("[\"seed\"," + std::to_string(runSeed) + "]");
    return runSeed;
}

uint32_t RunSeed() { return seedTaken ? runSeed : (g_opt.hasSeed ? g_opt.seed : 0); }

// ---------------------------------------------------------------------------
// Demo input
// ---------------------------------------------------------------------------

bool StartReplay(const std::string &file, std::string &err) {
    if (!LoadDemo(file, demo, err)) return false;
    replaying = true;
    return true;
}

long ReplayLastFrame() { return replaying ? demo.lastFrame : 0; }

void DeliverKey(uintptr_t wparam) {
    if (!g_opt.record.empty()) RecordEvent(g_frame + 1, DEMO_KEY, static_cast<uint32_t>(wparam));
    MessageHook(MSG_KEYDOWN, wparam, 0);
}

// Delivers the demo events of the frame about to run, in file order.
static void DeliverDemoEvents(long frame) {
    while (nextEvent < demo.events.size() && demo.events[nextEvent].frame <= frame) {
        const DemoEvent &e = demo.events[nextEvent++];
        if (e.frame < frame) continue;
        if (e.type == DEMO_KEY) {
            DeliverKey(e.key);
        } else {
            if (!g_opt.record.empty()) RecordEvent(frame, DEMO_CLOSE, 0);
            CloseRequested();
        }
    }
}

static void DemoMouseFor(long frame) {
    while (nextMouse < demo.mouse.size() && demo.mouse[nextMouse].frame <= frame) {
        const DemoMouse &m = demo.mouse[nextMouse++];
        demoX = m.x;
        demoY = m.y;
        demoButtons = m.buttons;
        demoWheel = m.wheel;
    }
}

static int32_t ButtonState(int32_t before, int32_t now, int bit) {
    const bool b = before & bit, n = now & bit;
    return b ? (n ? BUTTON_HELD : BUTTON_RELEASED) : (n ? BUTTON_PRESSED : BUTTON_UP);
}

static void TakeMouse(int32_t x, int32_t y, int32_t buttons, int32_t wheel);

// Builds this frame's mouse record from what was held before and now.
static void SampleMouse(long frame) {
    int32_t x = 0, y = 0, buttons = 0, wheel = 0;
    if (replaying) {
        DemoMouseFor(frame);
        x = demoX, y = demoY, buttons = demoButtons, wheel = demoWheel;
    } else if (!g_opt.headless) {
        LiveInput in;
        W_Sample(&in);
        FocusFrame(&in);
        x = in.x, y = in.y, buttons = in.buttons, wheel = in.wheel;
    }
    if (!g_opt.record.empty()) RecordMouse(frame, x, y, buttons, wheel);
    TakeMouse(x, y, buttons, wheel);
}

void TestMouse(int32_t x, int32_t y, int32_t buttons, int32_t wheel) { TakeMouse(x, y, buttons, wheel); }

void TestForgetMouse() {
    mouse = MouseData{};
    heldBefore = 0;
}

// The frame's mouse record from the pointer, the buttons held and the
// wheel's running sum, and what was held in the frame before.
static void TakeMouse(int32_t x, int32_t y, int32_t buttons, int32_t wheel) {
    mouse.dx = x - mouse.x;
    mouse.dy = y - mouse.y;
    mouse.x = x;
    mouse.y = y;
    mouse.wheel = wheel;
    for (int i = 0; i < 3; ++i) {
        mouse.down[i] = (buttons >> i) & 1;
        mouse.dbl[i] = 0;
    }
    mouse.left = ButtonState(heldBefore, buttons, 1);
    mouse.right = ButtonState(heldBefore, buttons, 2);
    mouse.middle = ButtonState(heldBefore, buttons, 4);
    heldBefore = buttons;
}

// ---------------------------------------------------------------------------
// The frame
// ---------------------------------------------------------------------------

static void FinishFrameRecord() {
    if (g_frame == 0) {
        runStart = std::chrono::steady_clock::now();
        TraceSetupLine();
    } else {
        if (g_opt.headless) A_HeadlessFrame();
        TraceFrameLine(g_frame, BatchDropped(1), BatchDropped(2));
    }
}

bool PumpMessages(int) {
    FinishFrameRecord();
    // A window that has shown nothing by its second frame has its sound all the same.
    if (!g_opt.headless && g_frame >= 2) A_OpenDevice();
    if (g_opt.frames >= 0 && g_frame >= g_opt.frames) return false;
    if (endPending) {
        if (endCallsLeft == 0) return false;
        --endCallsLeft;
    }
    const long next = g_frame + 1;
    if (!g_opt.headless) {
        bool closed = false;
        W_Events(&closed);
        if (closed) {
            if (!g_opt.record.empty()) RecordEvent(next, DEMO_CLOSE, 0);
            CloseRequested();
        }
    }
    // A signal ends the run as the close box does (and is recorded so).
    static bool signalSeen;
    if (EndSignalled() && !signalSeen) {
        signalSeen = true;
        if (!endPending && !g_opt.record.empty()) RecordEvent(next, DEMO_CLOSE, 0);
        CloseRequested();
    }
    if (replaying) DeliverDemoEvents(next);
    if (!g_opt.headless) W_Pace(frameRate);
    g_frame = next;
    SampleMouse(next);
    return true;
}

// Shows the last frame drawn; a frame that was not drawn again (the same
// picture) leaves the screen as it is, unless the focus's outline over it
// moved.  Once a signal has begun the ending, the window is neither drawn
// nor presented: the records must not wait on the display.
void PresentFrame(int) {
    if (R_Active() && !g_opt.headless && (frameDrawn || FocusChanged()) && !EndSignalled()) {
        R_Present();
        FocusPresented();
        W_Presented();
    }
    frameDrawn = false;
}

void ClearScreen(uint32_t argb, float, int) {
    if (R_Active()) FrameBegin(argb);
}

// ---------------------------------------------------------------------------
// Screenshots: their files are opened when the run starts, written once
// their frame has been drawn.
// ---------------------------------------------------------------------------

static std::vector<OutputFile> shotFiles;   // one for each of g_opt.shots

bool OpenScreenshots(std::string &err) {
    shotFiles.assign(g_opt.shots.size(), OutputFile{});
    for (size_t i = 0; i < g_opt.shots.size(); ++i)
        if (!OutputOpen(shotFiles[i], g_opt.shots[i].file, err)) return false;
    return true;
}

static void WriteScreenshots() {
    std::vector<uint8_t> rgba, png;
    R_ReadPixels(rgba);
    const bool encoded = EncodePng(rgba, 640, 480, png);
    for (size_t i = 0; i < g_opt.shots.size() && i < shotFiles.size(); ++i) {
        if (g_opt.shots[i].frame != g_frame) continue;
        OutputFile &out = shotFiles[i];
        if (!encoded) {
            std::fprintf(stderr, "velmora: cannot make the screenshot %s\n", out.path.c_str());
            OutputDiscard(out);
            continue;
        }
        OutputWrite(out, png.data(), png.size());
        OutputClose(out);
    }
}

// The screenshots whose frame never came (the run ended before it), or
// whose files were never used, are removed: nothing was taken.
void EndScreenshots(bool said) {
    for (size_t i = 0; i < shotFiles.size(); ++i) {
        if (!shotFiles[i].file) continue;
        OutputDiscard(shotFiles[i]);
        if (said)
            std::fprintf(stderr, "velmora: no screenshot %s: the run ended before frame %ld\n",
                         g_opt.shots[i].file.c_str(), g_opt.shots[i].frame);
    }
    shotFiles.clear();
}

// False only while the renderer cannot draw at all (a lost GL context):
// the game then skips the frame's drawing and logic alike.  A resized or
// exposed window is no such case.
bool BeginScene() { return !R_Active() || R_Ready(); }

void EndScene() {
    if (!R_Active() || (!g_opt.headless && EndSignalled())) return;
    bool shot = false;
    for (const Screenshot &s : g_opt.shots) shot |= s.frame == g_frame;
    if (g_opt.headless) {
        // Offscreen, only the frames someone asked to see are drawn (all
        // of them with --draw-all).
        if (!shot && !g_opt.drawAll) return;
        frameDrawn = FrameRender(true);
    } else {
        frameDrawn = FrameRender(shot || W_TakeExposed());
    }
    if (shot) WriteScreenshots();
    // The window's first picture is shown as soon as it is drawn rather
    // than at the next frame's start: the game appears a frame sooner.
    static bool firstShown;
    if (!g_opt.headless && frameDrawn && !firstShown) {
        firstShown = true;
        R_Present();
        FocusPresented();
        W_Presented();
        PreloadDone();
        A_OpenDevice();
        frameDrawn = false;
    }
}

void GetMouseState(MouseData *out) {
    if (out) *out = mouse;
}

double RunSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - runStart).count();
}
