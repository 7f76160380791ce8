// internal.h -- what the parts of the platform layer share among themselves.
// Never included by game code.
#pragma once

#include "platform.h"
#include "quad.h"
#include "sys.h"

#include <cstdint>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------
// Command line (parsed by main.cpp, kept in core.cpp)
// ---------------------------------------------------------------------------

struct Screenshot {
    long frame;
    std::string file;
};

struct PlatformOptions {
    bool headless = false;
    std::string root;              // stands for the executable's folder
    bool hasSeed = false;
    uint32_t seed = 0;
    long frames = -1;              // -1: no limit
    std::string replay, record, trace, audioOut;
    std::vector<Screenshot> shots;
    bool timedemo = false;
    int scale = 0;                 // --scale N (1..4); 0: not given
    std::string renderer = "auto"; // auto, gl or software
    bool verbose = false;
    bool drawAll = false;          // headless: draw every frame, as for a screenshot
};
extern PlatformOptions g_opt;

// The frame now running (1 = first turn of the loop; 0 before it).
extern long g_frame;

// ---------------------------------------------------------------------------
// The run (core.cpp), for the process entry (main.cpp) and the renderer
// ---------------------------------------------------------------------------

// Reads a demo file and takes the input from it; false with err set when
// the file cannot be read or is malformed.
bool StartReplay(const std::string &file, std::string &err);
// The frame of the replayed demo's last line, 0 without a demo.
long ReplayLastFrame();
bool GraphicsStarted();
// The seed the run was given or took (0 before GetCalendarSeed).
uint32_t RunSeed();
// Seconds since the run started, for --timedemo.
double RunSeconds();
const std::string &AppName();
// Opens the --screenshot files when the run starts; false with err set when
// one cannot be made.  EndScreenshots removes those never taken, with a
// line for each when said.
bool OpenScreenshots(std::string &err);
void EndScreenshots(bool said);

// ---------------------------------------------------------------------------
// Resource lookup (resource.cpp): "data" folder, then "data.bin", then the
// bare path, all relative to the root.  Game paths use a backslash.
// ---------------------------------------------------------------------------

bool ResourceInit();
void ResourceShutdown();
bool ReadResource(const char *gamePath, std::vector<uint8_t> &out);
// The root folder with a trailing slash.
const std::string &RootDir();
// Where the pictures and sounds are looked up: the root, or for an
// installed game ../share/velmora beside the executable's folder.
const std::string &DataDir();
bool InstalledLayout();
// The names the game gave its data folder and its pack (SetResourcePath).
const std::string &DataFolderName();
const std::string &PackFileName();

// The lookup's search path, one per backend (pack.cpp; web_files.cpp):
// mounts dir, then pack, then the root itself; paths read are game paths
// with '/'.
bool LookupMount(const std::string &root, const std::string &dir, const std::string &pack);
void LookupUnmount();
bool LookupRead(const std::string &path, std::vector<uint8_t> &out);
// The largest file a lookup hands out (the game's largest is 0.5 MB; a
// minute of 44.1 kHz stereo sound is 10 MB), and the piece read at a time.
constexpr uint64_t RESOURCE_LIMIT = 16u << 20;
constexpr size_t READ_PIECE = 256u << 10;
// The PNG files of the data folder and the pack (not of the bare root), one
// folder deep, with their sizes (pack.cpp).
std::vector<std::pair<uint64_t, std::string>> LookupPictures();
// Keeps bytes that were read for gamePath as ReadResource keeps them.
void RememberResource(const char *gamePath, const std::vector<uint8_t> &bytes);

// The pictures read and decoded ahead on threads of their own while the
// window opens (preload.cpp; nothing in the browser).  TakePreloaded hands
// over what reading and decoding gamePath gave (with the software
// renderer's texels already made from the pixels), waiting for it if it is
// on its way; NONE when the caller must read and decode it itself.
// PreloadDone drops what nobody took; PreloadStop also waits for the threads.
enum PreloadResult { PRELOAD_NONE, PRELOAD_UNREAD, PRELOAD_BROKEN, PRELOAD_PICTURE };
void PreloadPictures();
PreloadResult TakePreloaded(const char *gamePath, std::vector<uint8_t> &bytes, struct TextureData &tex);
void PreloadDone();
void PreloadStop();

// ---------------------------------------------------------------------------
// Trace (trace.cpp)
// ---------------------------------------------------------------------------

bool TraceOn();
// Appends one call, already formatted as a JSON array, to the calls of the
// line being gathered.
void TraceCall(const std::string &jsonArray);
std::string JsonString(const char *s);   // "..." escaped, or null
std::string JsonFloat(float v);           // at least 6 significant digits

// ---------------------------------------------------------------------------
// Textures and batches (sprite.cpp)
// ---------------------------------------------------------------------------

// Defined here so the renderer can reach the pixels and its own id.
struct TextureData {
    std::string path;
    int refs = 0;
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;   // as decoded, until the software renderer converts it
    std::vector<uint32_t> texels;   // the software renderer's copy, 0xAARRGGBB
    std::vector<uint64_t> opaque;   // its wholly opaque blocks (RS_FindOpaque)
    unsigned id = 0;             // renderer's texture, 0 = none
};
// A PNG (and nothing else) into tex's size and pixels; false when broken.
bool DecodePng(const std::vector<uint8_t> &bytes, TextureData &tex);
// The size a PNG's header claims fits what is loaded (width and height,
// when given, get the claim); a file with no header fails here too.
bool PngSizeFits(const std::vector<uint8_t> &bytes, uint32_t *width, uint32_t *height);

// The pixels of a PNG whose size DecodePng has checked (png.cpp; web_files.cpp).
bool DecodePngPixels(const std::vector<uint8_t> &bytes, TextureData &tex);

// The frame's drawing, for the frame loop (core.cpp).  FrameBegin starts
// gathering the frame's quads; FrameRender draws them unless they make the
// picture already shown (force: draw anyway); true when drawn.
void FrameBegin(uint32_t clearArgb);
bool FrameRender(bool force);
// Uploads every texture loaded before the renderer started.
void UploadAllTextures();
// Hands the alpha test and blend mode the game chose to the renderer.
void ApplyRenderState();
// Quads batch number could not take this frame (its capacity was full).
int BatchDropped(int number);
// Frees what the game left loaded, at the very end.
void SpriteShutdown();

// ---------------------------------------------------------------------------
// Renderer: the build's backend chooses which one draws (sdl/renderer.cpp:
// OpenGL or software; web/web_render.cpp: software), and every call goes
// through the table of operations it fills (render.h, render.cpp), into
// a 640 x 480 picture.
// ---------------------------------------------------------------------------

// Picks the renderer before the window opens (--renderer, and for auto
// whether the machine has a GPU); says which with --verbose.
void R_Choose(bool headless);
// The window must be made for OpenGL.
bool R_WantsGLWindow();
// Starts the chosen renderer on the window made by the window module (the
// software renderer needs none headless).  False when it cannot start.
bool R_Init();
void R_Shutdown();
bool R_Active();
// False while the renderer cannot draw at all (a lost GL context).
bool R_Ready();
// "gl" or "software" once started, else "none".
const char *R_Name();
void R_UploadTexture(TextureData *tex);      // sets tex->id
void R_DeleteTexture(TextureData *tex);
void R_Clear(uint32_t argb);
void R_SetState(int alphaTest, int blendMode);
// Draws quads with one texture (null: untextured, the tint alone).
void R_DrawQuads(const TextureData *tex, const Quad *quads, int count);
// Shows the picture in the window, in W_PictureRect(), black around it.
void R_Present();
// Reads the 640 x 480 picture just drawn, top row first, RGBA.
void R_ReadPixels(std::vector<uint8_t> &rgba);

// ---------------------------------------------------------------------------
// Window and live input (sdl/window.cpp; web/web_window.cpp)
// ---------------------------------------------------------------------------

struct LiveInput {
    int32_t x = 0, y = 0;        // game pixels (may lie outside 0..639)
    int32_t buttons = 0;         // bit 1 left, 2 right, 4 middle: held this frame
    int32_t wheel = 0;           // running sum
};

// Opens the window (or, headless with screenshots, an offscreen surface).
bool W_Open(const char *title, int width, int height, bool offscreen);
void W_Close();
void W_ErrorBox(const char *title, const char *text);
// Handles pending events: each key-down goes to DeliverKey (core.cpp,
// which records it for --record and hands it to MessageHook), the close box
// sets *closed.  Blocks while the window is inactive.
void W_Events(bool *closed);
void DeliverKey(uintptr_t wparam);
// How many times the window's contents were lost so far (exposed,
// resized, restored): a present that updates only what changed must
// update all of it after one (sdl/expose.cpp).
unsigned W_Exposures();
// True once after the window's contents were lost: the next frame must be
// drawn even if it is unchanged.
bool W_TakeExposed();
void W_Sample(LiveInput *in);
// Where the 640 x 480 picture stands in the window's drawable, in drawable
// pixels (origin top left): letterboxed, centred.  smooth: the scale is not a
// whole number, so the picture is scaled sharp (each picture pixel a flat
// block, only the window row or column where two meet mixing them), or
// bilinearly where bilinear is set (else nearest).  Both renderers present
// into it and the pointer is mapped back through it.
struct PictureRect {
    int x, y, w, h;
    bool smooth;
    bool bilinear = false;
};
PictureRect W_PictureRect();
// The picture's place in a drawable of dw x dh pixels: as large as 4:3
// allows, or (wholeOnly) the largest whole multiple that fits.
PictureRect FitPicture(int dw, int dh, bool wholeOnly);
// A drawable pixel to the game pixel under it (outside 0..639 x 0..479 over
// the bars and beyond the window).
struct GamePoint {
    int32_t x, y;
};
GamePoint PictureToGame(const PictureRect &r, int dx, int dy);
// The largest whole scale, at most most, whose 640 x 480 multiple fits an
// area of areaW x areaH; 1 when none does.
int FitScale(int areaW, int areaH, int most);
// Where that whole scale is 1: the largest scale in steps of 1/4 below 2
// that fits, in quarters (4 to 7; 4 when not even 5/4 fits).
int FitQuarters(int areaW, int areaH);
// Reads the pointer just before the frame starts (called by the pacing a
// millisecond before the deadline), so the round trip to the display
// server falls in the wait and not in the frame.
void W_ReadPointerAhead();
// True when reading the pointer will most likely need no round trip: the
// pacing then need not wake early for it.
bool W_PointerSettled();
// Waits until the monotonic time until (ns) or until the display server
// says something first; true when it did, or when the connection cannot be
// watched (then nothing was waited for).
bool W_WaitUntilInput(int64_t until);
// A picture was presented: the next pump runs in any case.
void W_Presented();

// ---------------------------------------------------------------------------
// Pacing (sdl/pacing.cpp; web/web_window.cpp)
// ---------------------------------------------------------------------------

// Waits for the next frame time on a 1/fps s grid (or lets a swap that
// waits for the display pace the loop).
void W_Pace(int fps);

// ---------------------------------------------------------------------------
// The window's settings (window_cfg.cpp): velmora.cfg beside user.dat.
// Headless runs neither read nor write it.
// ---------------------------------------------------------------------------

enum { WINDOW_MIN_W = 640, WINDOW_MIN_H = 480, WINDOW_MAX_SIDE = 16384 };

enum WindowScaling { SCALING_SHARP, SCALING_BILINEAR, SCALING_INTEGER };

struct WindowSettings {
    int width = 0, height = 0;     // client size in logical units, 0 = none kept
    bool fullscreen = false;
    // "scaling = smooth" (sharp at scales in between), "bilinear" (soft
    // there) or "integer" (whole multiples only).
    WindowScaling scaling = SCALING_SHARP;
    int display = -1;              // the display the window was on, -1 = none
};
// The settings read from velmora.cfg (read once; missing, unreadable or
// malformed lines and values out of range give the defaults).
WindowSettings W_LoadSettings();
// Writes velmora.cfg safely (a temporary file renamed over it); false, with
// a line on standard error, when it cannot.
bool W_SaveSettings(const WindowSettings &s);
// True when velmora.cfg did not exist when this windowed run started (the
// very first start); always false headless.
bool W_FirstStart();
// The text form and back, for the file and its tests: the number of lines
// that set something.
int ParseWindowSettings(const std::string &text, WindowSettings *out);
std::string FormatWindowSettings(const WindowSettings &s);

// ---------------------------------------------------------------------------
// The rules page (help.cpp): F1 in a live window, never headless or in a
// replay.  While it is up the window holds the game as when it is inactive.
// ---------------------------------------------------------------------------

// What the page hears of the window's input, in the window backend's words
// made neutral.
struct PageEvent {
    enum Kind { KEY_PRESS, KEY_RELEASE, BUTTON_PRESS, BUTTON_RELEASE, WHEEL, PAD_PRESS, PAD_RELEASE, WINDOW_CHANGED, OTHER };
    enum Key {
        KEY_OTHER, KEY_F1, KEY_ESCAPE, KEY_RETURN, KEY_SPACE, KEY_BACKSPACE,
        KEY_PAGE_DOWN, KEY_PAGE_UP, KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_DOWN,
        KEY_WINDOWS,   // F11 or Alt+Enter, which stay the window's
    };
    Kind kind = OTHER;
    Key key = KEY_OTHER;
    bool repeat = false;     // a key held down, said again
    int32_t button = 0;      // a mouse button: 1 left, 2 right, 4 middle, 0 another
    int pad = 0;             // a pad's button: one of focus.h's PAD_ bits, 0 another
};
// True when the event was the page's own: the game must not see it.
bool H_Event(const PageEvent &e);
// Once a pump: the first start's page, and drawing the page when it changed.
void H_Update();
bool H_Shown();
// The window is closing: the page goes, the game runs its last frames.
void H_Closing();

// ---------------------------------------------------------------------------
// Sound (snd_front.cpp; snd_local.h maps the other sound files)
// ---------------------------------------------------------------------------

// Opens the mixer: a device in the window, none headless (then, with
// --audio-out, the mix goes to that WAV file).
// In the window with deviceLater, the device is opened by A_OpenDevice
// instead, once the first picture is up: the game's sound calls meanwhile
// are kept as they come (music starts, effects play) and heard from the
// device's first block.
void A_Init(bool headless, bool deviceLater = false);
// Starts loading the music's synthesiser library on a thread of its own
// (snd_fluid_lib.cpp; nothing in the browser); its first call waits for it.
// Not while SDL starts: the dynamic linker's lock would hold SDL up.
void SoundLibraryAhead();
// Whether that library is in (waiting for it if it is still loading); when
// it is not, the reason has been said once.
bool SoundLibraryLoaded();
void A_OpenDevice();
void A_Shutdown();
// Headless: mixes one game frame (735 stereo sample frames at 44100 Hz)
// and appends it to the --audio-out file; does nothing without one.
void A_HeadlessFrame();

// ---------------------------------------------------------------------------
// The user files (userfile.cpp): user.dat and velmora.cfg, in the root when
// it can be written, else (and always for an installed game) in the
// preference folder.  The folders, the save and the locks are the
// system's (sys.h).
// ---------------------------------------------------------------------------

// The full path of a user file (user.dat) in the folder it is read from,
// its links followed; "" when there is no folder for it.
std::string UserFilePath(const char *name);
// Takes the records lock beside user.dat (LockRecords); a run with no
// folder for its records has nothing to guard and takes none.
LockResult LockUserRecords(std::string *why);
// Whether a save of the records failed (the run then ends with status 1).
bool UserFilesFailed();
// Whether the records' save has been made, whatever came of it (safe from
// any thread).
bool UserFilesWritten();

// Shuts the connection to the display, from any thread, so that a call
// waiting on a server that does not answer fails (sdl/window.cpp).
void W_CutDisplay();
