// help.cpp -- the rules page: F1 in a live window lays one or two screens
// of rules over the game picture.  While the page is up the game is held
// as it is while the window is inactive: no frame runs, so the game goes
// on from the very frame it left.  Nothing meant for the page reaches the
// game: not the keys, not the clicks that turn or close it, not the wheel
// (F11 and Alt+Enter still switch the window to fullscreen and back).
#include "focus.h"
#include "internal.h"

#include <string>
#include <vector>

namespace {

// The page's sheet: screen k at (0, 480k); the first start's foot line at
// (120, 960, 400, 22), drawn at (120, 420) over an empty band of the screen.
constexpr int SCREENS = 2;
constexpr float BAND_X = 120, BAND_Y = 420, BAND_W = 400, BAND_H = 22, BAND_V = 960;
constexpr uint32_t DIM = 0xA0000000u;        // the game picture behind the page

TextureData page, picture;
bool loaded, failed;
bool shown;
int screenNo;
bool footLine;            // the first start's "Press F1 ..." line
bool started;
int32_t swallowing;       // buttons whose press the page took; their release too
bool dirty;

bool Allowed() { return !g_opt.headless && g_opt.replay.empty() && R_Active(); }

// The first start's page comes up by itself only for someone at the
// window: a run that counts its frames, replays, records or writes any
// output would wait on it for good.
bool Interactive() {
    return g_opt.frames < 0 && g_opt.replay.empty() && g_opt.record.empty() && g_opt.trace.empty() &&
           g_opt.shots.empty() && g_opt.audioOut.empty();
}

bool LoadPage() {
    if (loaded) return !failed;
    loaded = true;
    std::vector<uint8_t> bytes;
    failed = !(ReadResource("cgrp\\help.png", bytes) && DecodePng(bytes, page) &&
               page.width >= 640 && page.height >= 480 * SCREENS);
    if (failed) {
        page = TextureData{};
        return false;
    }
    page.path = "cgrp\\help.png";
    R_UploadTexture(&page);
    return true;
}

Quad Rect(float x, float y, float w, float h, float u, float v, uint32_t argb) {
    Quad q;
    q.v[0] = {x, y, u, v, argb};
    q.v[1] = {x + w, y, u + w, v, argb};
    q.v[2] = {x, y + h, u, v + h, argb};
    q.v[3] = {x + w, y + h, u + w, v + h, argb};
    return q;
}

// The game's picture as the page found it, opaque.
void KeepPicture() {
    picture = TextureData{};
    picture.width = 640;
    picture.height = 480;
    R_ReadPixels(picture.rgba);
    for (size_t i = 3; i < picture.rgba.size(); i += 4) picture.rgba[i] = 255;
    R_UploadTexture(&picture);
}

void PutPicture() {
    const Quad q = Rect(0, 0, 640, 480, 0, 0, 0xFFFFFFFFu);
    R_DrawQuads(&picture, &q, 1);
}

void Draw() {
    R_SetState(0, 1);
    R_Clear(0xFF000000u);
    PutPicture();
    Quad q = Rect(0, 0, 640, 480, 0, 0, DIM);
    R_DrawQuads(nullptr, &q, 1);
    q = Rect(0, 0, 640, 480, 0, 480.0f * screenNo, 0xFFFFFFFFu);
    R_DrawQuads(&page, &q, 1);
    if (footLine) {
        q = Rect(BAND_X, BAND_Y, BAND_W, BAND_H, BAND_X, BAND_V, 0xFFFFFFFFu);
        R_DrawQuads(&page, &q, 1);
    }
    R_Present();
    dirty = false;
}

void Open(bool first) {
    if (shown || !Allowed() || !LoadPage()) return;
    KeepPicture();
    // The page stands over the game's picture, the focus's outline too.
    FocusHide();
    shown = true;
    screenNo = 0;
    footLine = first;
    dirty = true;
}

// Puts the game's picture back as it was, so that an unchanged next frame
// (which is not drawn again) still shows the right thing.
void Close() {
    if (!shown) return;
    shown = false;
    R_SetState(0, 0);
    R_Clear(0xFF000000u);
    PutPicture();
    R_Present();
    R_DeleteTexture(&picture);
    picture = TextureData{};
    ApplyRenderState();
}

void Next() {
    if (screenNo + 1 < SCREENS) {
        ++screenNo;
        dirty = true;
    } else {
        Close();
    }
}

void Back() {
    if (screenNo > 0) {
        --screenNo;
        dirty = true;
    }
}

bool PageKey(const PageEvent &k) {
    // F11 and Alt+Enter stay the window's: fullscreen and back, page and all.
    if (k.key == PageEvent::KEY_WINDOWS) return false;
    if (k.repeat) return true;
    switch (k.key) {
    case PageEvent::KEY_F1:
    case PageEvent::KEY_ESCAPE: Close(); break;
    case PageEvent::KEY_PAGE_DOWN: case PageEvent::KEY_RIGHT: case PageEvent::KEY_DOWN:
        if (screenNo + 1 < SCREENS) Next();
        break;
    case PageEvent::KEY_PAGE_UP: case PageEvent::KEY_LEFT: case PageEvent::KEY_UP: case PageEvent::KEY_BACKSPACE:
        Back();
        break;
    // Return and Space are a click on the page: the next screen, or away.
    case PageEvent::KEY_RETURN: case PageEvent::KEY_SPACE: Next(); break;
    default: break;
    }
    return true;
}

// The pad as the keys: A the next screen or away, B, Back or Start away.
bool PageButton(const PageEvent &b) {
    switch (b.pad) {
    case PAD_A: Next(); break;
    case PAD_RIGHT: case PAD_DOWN:
        if (screenNo + 1 < SCREENS) Next();
        break;
    case PAD_LEFT: case PAD_UP: Back(); break;
    case PAD_B: case PAD_BACK: case PAD_START: Close(); break;
    default: break;
    }
    return true;
}

}  // namespace

bool H_Shown() { return shown; }

// Called once a pump: on the very first start the page comes up before the
// game's first frame; a page that changed is drawn again.
void H_Update() {
    if (!started) {
        started = true;
        if (W_FirstStart() && Interactive()) Open(true);
    }
    if (shown && dirty) Draw();
}

// True when the event was the page's; the window then does not see it.
bool H_Event(const PageEvent &e) {
    switch (e.kind) {
    case PageEvent::KEY_PRESS:
        if (shown) return PageKey(e);
        if (e.key == PageEvent::KEY_F1 && !e.repeat && Allowed() && LoadPage()) {
            Open(false);
            return true;
        }
        return false;
    case PageEvent::KEY_RELEASE:
        return shown;
    case PageEvent::BUTTON_PRESS: {
        const int32_t bit = e.button;
        if (shown) {
            swallowing |= bit;
            if (bit == 1) Next();
            return true;
        }
        // After the click that closed the page the game sees no button
        // until all are up again.
        if (swallowing) {
            swallowing |= bit;
            return true;
        }
        return false;
    }
    case PageEvent::BUTTON_RELEASE: {
        const int32_t bit = e.button;
        if (swallowing & bit) {
            swallowing &= ~bit;
            return true;
        }
        return false;   // a button held since before the page: its release is the game's
    }
    case PageEvent::WHEEL:
        return shown;
    case PageEvent::PAD_PRESS:
        return shown && PageButton(e);
    case PageEvent::PAD_RELEASE:
        return shown;
    case PageEvent::WINDOW_CHANGED:
        if (shown) dirty = true;   // exposed, resized, restored: draw again
        return false;
    default:
        return false;
    }
}

// The window is closing: the game has its last frames to run.
void H_Closing() { Close(); }
