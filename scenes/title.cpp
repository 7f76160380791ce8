// title.cpp -- the title screen and its three-item menu.
#include "scenes/scenes.h"

#include "app/draw.h"
#include "app/input.h"
#include "app/places.h"
#include "app/settings.h"
#include "app/shell.h"
#include "app/sound.h"

// The hot zones are narrower than the item pictures (app/places.cpp).
static bool InMenuItem(int i) { return PointerOn(PLACE_TITLE_ITEM + i); }

// ---------------------------------------------------------------------------
// Entered at timer 0 (start, after a match): 4 black frames, 32 of the
// title fading in, 16 of the menu fading in, live from timer 52 on.
// Entered at 52 from the options: live at once.
// ---------------------------------------------------------------------------

void TitleStep() {
    const int t = SceneTimer;

    if (t == 0) {
        // Gives back the title sheet loaded at set-up; the card sheet of a
        // match stays loaded for the next one.
        SheetTexture = CTexture::CreateFromFile("cgrp\\title.png", 14, 0, false);
        SetBatchTexture(TableSprite, 0, SheetTexture);
        // The title music starts whatever the volume, silent at 0.
        LoadMusic("csnd\\title.mid");
        StartMusic();
        SetMusicPercent(static_cast<float>(BgmVolume));
    } else if (t >= 4 && t <= 35) {
        SetRects(0, 0, 640, 480, 0, 0, 640, 480);
        PutQuad(TableSprite, Alpha(8 * (t - 4)));
    } else if (t >= 36) {
        SetRects(0, 0, 640, 480, 0, 0, 640, 480);
        PutQuad(TableSprite, OPAQUE);
        for (int i = 0; i < 3; ++i) {
            int alpha;
            if (t < TITLE_LIVE) alpha = 10 * (t - 36);
            else alpha = InMenuItem(i) ? 255 : 160;
            SetRects(257, 257 + 64 * i, 126, 59, 128 * i + 1, 481, 126, 59);
            PutQuad(TableSprite, Alpha(alpha));
        }
    }

    // Clicks count only once the menu is live.
    if (t < TITLE_LIVE) {
        SceneTimer = static_cast<int8_t>(t + 1);
        return;
    }

    static const int8_t chosen[3] = {SceneStartMatch, SceneOptions, SceneQuit};
    for (int i = 0; i < 3; ++i) {
        if (!InMenuItem(i)) continue;
        HoverItem = static_cast<int8_t>(i + 1);
        if (MouseState.left == BUTTON_PRESSED) {
            PlayCue(CUE_DECIDE);
            SceneTimer = 0;
            Scene = chosen[i];
        }
    }
    PlayHoverCue(HOVER_CURSOR);
}
