// platform.h -- the services the platform provides to the game.
//
// Everything the game knows of windows, pictures, batches, sound, music and
// files is declared here.  Nothing of SDL, OpenGL, FluidSynth or PhysFS is
// visible through this header.  The game in turn provides the three
// callbacks declared at the end, the trace-state writer and the list of the
// places a player can click now.
#pragma once

#include <cstdint>
#include <string>

// ---------------------------------------------------------------------------
// Shared records
// ---------------------------------------------------------------------------

// A quad rectangle: x, y, w, h in pixels (screen or picture).
struct QuadRect {
    float x, y, w, h;
};

// Button states of the mouse record.
enum : int32_t {
    BUTTON_UP = 0,
    BUTTON_RELEASED = 1,   // went up in this frame
    BUTTON_PRESSED = 2,    // went down in this frame
    BUTTON_HELD = 3,
};

// The 40-byte mouse record copied once per frame.
struct MouseData {
    int32_t x, y;          // client-area pixels
    int32_t wheel;         // running sum, 120 per notch, forward positive
    int32_t dx, dy;        // difference to the previous frame
    uint8_t down[3];       // left, right, middle held now
    uint8_t dbl[3];        // double-click flags (always 0 here)
    int32_t left, right, middle;
};
static_assert(sizeof(MouseData) == 40, "mouse record is 40 bytes");

// ---------------------------------------------------------------------------
// Engine settings (made in InitCallback)
// ---------------------------------------------------------------------------

void SetAppName(const char *name);
void SetScreenMode(int width, int height, int windowed);
void SetFrameRate(int fps);
void SetBootMessages(int on);
void SetResourcePath(int slot, const char *dir, const char *pack);
void ShowSystemCursor();
void SelectSubsystems(int mask);

// ---------------------------------------------------------------------------
// Window and frame
// ---------------------------------------------------------------------------

bool StartGraphics();
bool PumpMessages(int flags);
void PresentFrame(int flags);
void ClearScreen(uint32_t argb, float depth, int stencil);
bool BeginScene();
void EndScene();
void GetMouseState(MouseData *out);
void EndApplication();

// Seconds of the calendar clock, or the seed the run was given (--seed, or
// the seed of a replayed demo).  The value is recorded as the run's seed.
uint32_t GetCalendarSeed();

// ---------------------------------------------------------------------------
// Pictures and sprites
// ---------------------------------------------------------------------------

struct CTexture {
    // Loads a PNG through the resource lookup.  A path already loaded gives
    // the same texture with one more reference.  Null on failure.  format
    // goes into the trace; colorKey and mipmaps are accepted and ignored
    // (the game passes 0 and false: its pictures carry their own alpha and
    // are sampled from their one size).
    static CTexture *CreateFromFile(const char *path, int format,
                                    uint32_t colorKey, bool mipmaps);
};
void ReleaseTexture(CTexture *tex);

struct CSprite2D {
    // A batch of quads; capacity counts vertices (6 a quad).  vertexType
    // and sorting are accepted and ignored: every batch holds the one kind
    // of quad and draws them in the order they were added.
    static CSprite2D *Create(int vertexCapacity, int vertexType, int sorting);
};
void SetBatchTexture(CSprite2D *batch, int stage, CTexture *tex);
void ResetBatch(CSprite2D *batch);
// Does nothing: the quads reach the renderer when the batch is drawn.
void UploadBatch(CSprite2D *batch);
void DrawBatch(CSprite2D *batch);

// AddQuad and the two below: z and stages are accepted and ignored; quads
// are drawn in the order they were added (the game gives every quad the
// same z), with one texture stage.
void AddQuad(CSprite2D *batch, const QuadRect *dst, float z,
             const QuadRect *src, uint32_t argb, int stages);
// Turned in the screen plane about the centre of dst; 65536 units a turn.
void AddQuadRotated(CSprite2D *batch, const QuadRect *dst, float z,
                    const QuadRect *src, uint32_t argb, int angle, int stages);
// Turned about axes through the centre of dst, without perspective.
void AddQuadRotated3(CSprite2D *batch, const QuadRect *dst, float z,
                     const QuadRect *src, uint32_t argb, int ax, int ay,
                     int az, int stages);
// Drawn at once, under everything the batches draw this frame.
void DrawQuadNow(CTexture *tex, const QuadRect *dst, const QuadRect *src,
                 uint32_t argb);

void SetAlphaTest(int on);
void SetBlendMode(int mode);

// ---------------------------------------------------------------------------
// Sound effects and music (handles are slots 0..63, -1 none)
// ---------------------------------------------------------------------------

namespace LunaSound {
int32_t CreateFromFile(const char *path, int flags);
void Release(int32_t handle);
}  // namespace LunaSound
void SetSoundVolume(int32_t handle, float percent);
void PlaySoundEffect(int32_t handle, int a, int b);

namespace LunaMusic {
int32_t CreateFromMidi(const char *path, int flags);
void Release(int32_t handle);
}  // namespace LunaMusic
void PlayMusic(int32_t handle);
void SetMusicVolume(int32_t handle, float percent);

// ---------------------------------------------------------------------------
// The settings file
// ---------------------------------------------------------------------------

// Reads up to size bytes of the named user file; returns the bytes read, or
// -1 when it cannot be opened.
int ReadUserFile(const char *name, void *buf, int size);
// Replaces the named user file with size bytes, whole or not at all; returns
// the bytes written, or -1 when it failed.
int WriteUserFile(const char *name, const void *buf, int size);

// ---------------------------------------------------------------------------
// Services the game provides to the platform
// ---------------------------------------------------------------------------

bool InitCallback();
void MainCallback();
bool MessageHook(uint32_t msg, uintptr_t wparam, intptr_t lparam);
// The session may end without the frame loop's own shutdown (the display
// went away, the page was hidden and may be closed): what must outlive the
// run is saved here.  It may come more than once, and the run may go on.
void SessionEndCallback();

// Appends the game's state keys to a trace line, as ,"key":value pairs.
void AppendTraceState(std::string &out);

// A place the player can click: x, y, w, h in game pixels; open: none of
// its edges is inside (else its left and top edges are, x + w and y + h
// not).  id names the place among the game's; value is a slider's
// position, 0..100.
struct ClickPlace {
    int16_t x, y, w, h;
    uint8_t open;
    uint8_t kind;
    int8_t id;
    uint8_t flags;
    uint8_t value;
};
enum : uint8_t {
    PLACE_KIND_BUTTON = 0,     // a click at its centre
    PLACE_KIND_SLIDER = 1,     // dragged sideways; x = 273 + 2 * value is the value
    PLACE_KIND_CARD = 2,       // a card of the hand
};
enum : uint8_t {
    CLICK_PLACE_TAKES_FOCUS = 1,   // the focus goes to it when it starts to take clicks
};
// The screens whose places are listed; a new screen puts the focus back on
// its first place.
enum : int {
    CLICK_SCREEN_NONE = 0,
    CLICK_SCREEN_TITLE = 1,
    CLICK_SCREEN_OPTIONS = 2,
    CLICK_SCREEN_HAND = 3,
    CLICK_SCREEN_MENU = 4,
};
constexpr int CLICK_PLACES_MAX = 16;
struct ClickPlaces {
    int screen;
    bool clickable;            // the next frame takes a click
    int count;
    ClickPlace place[CLICK_PLACES_MAX];   // in reading order
};
// The places live now, for the keyboard and the pad; asked before each
// frame, never traced, changing nothing of the game.
void ListClickPlaces(ClickPlaces *out);

// Window messages seen by MessageHook.
enum : uint32_t {
    MSG_KEYDOWN = 256,
};
enum : uintptr_t {
    KEY_ESCAPE = 27,
};
