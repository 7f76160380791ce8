// options.cpp -- the options screen: two volume sliders and a back button
// on a dimmed title.
#include "scenes/scenes.h"

#include "app/draw.h"
#include "app/input.h"
#include "app/places.h"
#include "app/settings.h"
#include "app/shell.h"
#include "app/sound.h"

uint8_t SliderGrab[2];

// Slider s = 0 music, 1 effects.  Its band is the rows of its place across
// the whole screen (the two bands touch: y = 250 is in neither); a press
// grabs it only inside the place itself.
static bool InBand(int s) {
    const ClickPlace &p = Places[PLACE_SLIDER + s];
    return MouseState.y > p.y && MouseState.y < p.y + p.h;
}

static bool InGrabArea(int s) { return PointerOn(PLACE_SLIDER + s); }

static bool InBackButton() { return PointerOn(PLACE_BACK); }

// ---------------------------------------------------------------------------
// The live panel (timer 16): sliders, then the back button.
// ---------------------------------------------------------------------------

static void OptionsLive() {
    for (int s = 0; s < 2; ++s) {
        if (!InBand(s)) continue;
        if (InGrabArea(s) && MouseState.left == BUTTON_PRESSED) SliderGrab[s] = 1;
        if (SliderGrab[s] != 1) continue;

        // A grab outlives a release outside the band: the slider follows
        // the pointer whenever it is back in the band, button held or not.
        const int x = MouseState.x;
        const int v = x < 273 ? 0 : x > 473 ? 100 : (x - 273) / 2;
        if (s == 0) {
            BgmVolume = static_cast<int8_t>(v);
            SetMusicPercent(static_cast<float>(BgmVolume));
        } else {
            SeVolume = static_cast<int8_t>(v);
        }
        if (MouseState.left == BUTTON_RELEASED) {
            SliderGrab[s] = 0;
            // The new effect volume is heard once, on release.
            if (s == 1) {
                SetSoundVolume(SoundHandle, static_cast<float>(SeVolume));
                PlayCue(CUE_DECIDE);
            }
        }
    }

    if (InBackButton()) {
        HoverItem = 7;
        if (MouseState.left == BUTTON_PRESSED) {
            // The silent title music loaded on opening goes again.
            if (BgmVolume == 0) ReleaseMusic();
            PlayCue(CUE_DECIDE);
            SceneTimer = 32;
        }
    }
    PlayHoverCue(HOVER_CURSOR);
}

// Three places, right-aligned without leading zeros; 0 shows one digit.
static void DrawReadout(int s, int v, int alpha) {
    const int digits[3] = {v / 100, (v % 100) / 10, v % 10};
    const double place[3] = {100.0, 10.0, 1.0};
    for (int d = 0; d < 3; ++d) {
        const bool shown = v >= place[d] || (d == 2 && v < 1);
        if (!shown) continue;
        const int digit = v < 1 ? 0 : digits[d];
        SetRects(482 + 20 * d, 204 + 50 * s, 20, 35, 20 * digit, 604, 20, 35);
        PutQuad(TableSprite, Alpha(alpha));
    }
}

// ---------------------------------------------------------------------------
// Opens over 16 frames (timer 1..16), live at 16, closes from 32 down to 17,
// then hands the title back with its menu already shown.
// ---------------------------------------------------------------------------

void OptionsStep() {
    const int t = SceneTimer;
    if (t < 16) {
        SceneTimer = static_cast<int8_t>(t + 1);
        // At volume 0 nothing is playing: load the title music silently so
        // that raising the slider is heard at once.
        if (SceneTimer == 16 && BgmVolume == 0) {
            LoadMusic("csnd\\title.mid");
            StartMusic();
            SetMusicPercent(0.0f);
        }
    } else if (t > 16) {
        SceneTimer = static_cast<int8_t>(t - 1);
    } else {
        OptionsLive();
    }

    const int T = SceneTimer;

    SetRects(0, 0, 640, 480, 0, 0, 640, 480);
    PutQuad(TableSprite, OPAQUE);
    // The menu of the title, 61 rows tall, with the options item lit.
    for (int i = 0; i < 3; ++i) {
        SetRects(257, 257 + 64 * i, 126, 61, 128 * i + 1, 481, 126, 61);
        PutQuad(TableSprite, i == 1 ? OPAQUE : Alpha(160));
    }

    const int dim = T < 16 ? 10 * T : T == 16 ? 160 : 10 * (T - 16);
    SetRects(0, 0, 640, 480, 638, 481, 1, 1);
    PutQuad(TableSprite, Alpha(dim));

    const int panel = T < 16 ? 16 * T : T == 16 ? 255 : 16 * (T - 16) - 1;
    for (int s = 0; s < 2; ++s) {
        const int v = s == 0 ? BgmVolume : SeVolume;
        SetRects(112, 200 + 50 * s, 128, 50, 128 * s, 540, 128, 50);
        PutQuad(TableSprite, Alpha(panel));
        SetRects(272, 220 + 50 * s, 202, 7, 200, 604, 202, 7);
        PutQuad(TableSprite, Alpha(panel));
        SetRects(267 + 2 * v, 218 + 50 * s, 11, 11, 200, 611, 11, 11);
        PutQuad(TableSprite, Alpha(panel));
        DrawReadout(s, v, panel);
    }

    int back;
    if (T < 16) back = 10 * T;
    else if (T == 16) back = InBackButton() ? 255 : 160;
    else back = 16 * (T - 16) - 1;
    PlaceDest(PLACE_BACK);
    SourceRect = {256.0f, 540.0f, 160.0f, 50.0f};
    PutQuad(TableSprite, Alpha(back));

    if (T == 17) {
        SceneTimer = TITLE_LIVE;
        Scene = SceneTitle;
    }
}
