// menu.cpp -- the score display: the results plates of the current match,
// the three-cell numbers, and the command menu laid over the table with its
// buttons, answers, all-time results and combo records, each fading on fixed
// timer values; and the fade out of the match, with its music, that ends in
// the return to the title.
#include "match/match_state.h"

#include "app/draw.h"
#include "app/places.h"
#include "app/settings.h"
#include "app/shell.h"
#include "app/sound.h"
#include "match/timers.h"

static void Digit(int d, int x, int y, int alpha) {
    SetRects(x, y, 20, 36, 210 + 20 * d, 476, 20, 36);
    PutQuad(TableSprite, Alpha(alpha));
}

// Win, lose and draw plates, drawn at three quarters of their size.
static void Plate(int p, int x, int y, uint32_t colour) {
    SetRects(x, y, 96, 48, 128 * p, 384, 128, 64);
    PutQuad(TableSprite, colour);
}

// ---------------------------------------------------------------------------
// Numbers
// ---------------------------------------------------------------------------

// Right-aligned in three 20 x 36 cells without leading zeros; anything
// below 1 is a single 0.  The hundreds cell has no digit above 9, so a
// counter of 1000 or more shows 999.
void DrawNumber(int16_t value, int x0, int y, int alpha) {
    const int v = value >= 1000 ? 999 : value;
    static const int bound[3] = {100, 10, 1};
    const int digit[3] = {v / 100, v % 100 / 10, v % 10};
    for (int m = 0; m < 3; ++m) {
        if (v >= bound[m]) Digit(digit[m], x0 + 20 * m, y, alpha);
        else if (m == 2) Digit(0, x0 + 20 * m, y, alpha);
    }
}

// ---------------------------------------------------------------------------
// Step 1: results plates
// ---------------------------------------------------------------------------

// Wins of the current match at the left edge, losses at the right.
void DrawResultsPlates() {
    for (int s = 0; s < 2; ++s) {
        Plate(s, 16 + 512 * s, 192, OPAQUE);
        DrawNumber(MatchResults[s], 34 + 512 * s, 240, 255);
    }
}

// ---------------------------------------------------------------------------
// Step 8: command menu
// ---------------------------------------------------------------------------

// Rises to 160 while the menu opens (t 16 down to 0), falls from 150 while
// it closes (t 31 down to 17).
static int ShadeAlpha(int t) {
    if (t < MENU_OPEN) return 160 - 10 * t;
    if (t < MENU_CLOSE) return 10 * (t - MENU_CLOSED);
    return 160;
}

// The alpha of the whole menu: fading in on opening, out on closing.
static int MenuAlpha(int t) {
    if (t >= 1 && t <= MENU_OPEN) return 16 * (MENU_OPEN - t);
    if (t > MENU_CLOSED && t < MENU_CLOSE) return 16 * (t - MENU_CLOSED);
    return 255;
}

static int ButtonAlpha(int i, int t, int f, int dim) {
    if (TurnMode == TURN_CONFIRM_TITLE + i) {
        if (t > CONFIRM_CLOSED && t <= CONFIRM_NO)      // closing after no
            return 159 + 12 * (t - CONFIRM_CLOSED);
        if (t > CONFIRM_OPENED || t == 0) return 255;
        if (t >= 1) return dim;
        return 160;
    }
    if (t > 0) return f * 5 / 8;
    return PointerOn(PLACE_MENU_BUTTON + i) ? 255 : 160;
}

static void Answers(int i, int fade, int dim) {
    for (int c = 0; c < 2; ++c) {
        const int p = PLACE_ANSWER + 2 * i + c;
        int alpha = fade;
        if (alpha < 0) alpha = PointerOn(p) ? 255 : dim;
        PlaceDest(p);
        SourceRect = {432.0f + 40.0f * c, 320.0f, 40.0f, 28.0f};
        PutQuad(TableSprite, Alpha(alpha));
    }
}

// The answers' own fade, or -1 when none runs and they light up under the
// pointer instead.
static int AnswerFade(int t) {
    if (t > CONFIRM_OPENED && t <= CONFIRM_OPEN)        // opening
        return 20 * (CONFIRM_OPEN - t);
    if (t > CONFIRM_SWITCHED && t <= CONFIRM_SWITCH)    // opening in place of the other
        return 20 * (CONFIRM_SWITCH - t);
    if (t > CONFIRM_CLOSED && t <= CONFIRM_NO)          // closing after no
        return 20 * (t - CONFIRM_CLOSED);
    return -1;
}

// While the records are cleared, the old numbers fade out and the zeros
// they will become fade in over them.
static bool Clearing(int t) {
    return TurnMode == TURN_CONFIRM_CLEAR && t > CLEAR_DONE && t <= CLEAR_YES;
}

// The fade to the title and the music with it: the cover is opaque from 96
// on, the music down to 8 percent by the end; at LEAVE_END the match ends,
// after the frame's last quad.
static void DrawLeaving(int t) {
    SetRects(0, 0, 640, 480, 1, 254, 1, 1);
    PutQuad(ComboSprite, t > 96 ? Alpha(8 * (LEAVE_YES + 1 - t)) : OPAQUE);
    if (BgmVolume > 0)
        SetMusicPercent(static_cast<float>((t - (LEAVE_END - 4)) * BgmVolume * 2) * 0.01f);
    if (t == LEAVE_END) MatchReset();
}

void DrawCommandMenu() {
    const int t = SceneTimer;

    SetRects(0, 0, 640, 480, 171, 510, 1, 1);
    PutQuad(TableSprite, Alpha(ShadeAlpha(t)));

    const int f = MenuAlpha(t);
    const int dim = t > 0 ? f * 5 / 8 : 160;
    const bool clearing = Clearing(t);
    const int numberAlpha = clearing ? 16 * (t - CLEAR_DONE) - 1 : f;

    for (int i = 0; i < 3; ++i) {
        PlaceDest(PLACE_MENU_BUTTON + i);
        SourceRect = {170.0f + 80.0f * i, 448.0f, 80.0f, 28.0f};
        PutQuad(TableSprite, Alpha(ButtonAlpha(i, t, f, dim)));

        if (TurnMode == TURN_CONFIRM_TITLE + i)
            Answers(i, AnswerFade(t), dim);
        else if (TurnMode >= TURN_CONFIRM_TITLE && t > CONFIRM_SWITCHED && t <= CONFIRM_SWITCH && i < 2)
            Answers(i, 20 * (t - CONFIRM_SWITCHED), dim);      // the one left fades out

        Plate(i, 144 + 128 * i, 32, Alpha(f));
        DrawNumber(TotalResults[i], 162 + 128 * i, 80, numberAlpha);
        if (clearing) Digit(0, 202 + 128 * i, 80, 16 * (CLEAR_YES - t));
    }

    // Combo records, the straight flush at the top.
    for (int k = 0; k < 5; ++k) {
        SourceRect = {0.0f, 50.0f * k, 256.0f, 50.0f};
        DestRect = {136.0f, 144.0f + 50.0f * k, 192.0f, 37.5f};
        PutQuad(ComboSprite, Alpha(f));
        DrawNumber(ComboRecord[4 - k], 418, 140 + 50 * k, numberAlpha);
        if (clearing) Digit(0, 458, 140 + 50 * k, 16 * (CLEAR_YES - t));
    }

    if (t >= LEAVE_END) DrawLeaving(t);
}
