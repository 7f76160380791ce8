// effects.cpp -- how a round is being decided: the combo banners of phase 3
// (each combo with an entrance and an exit of its own), the burst over a
// card beaten by suit or by a two against a joker in phase 4, and the plate
// of the round's result in phase 5.
#include "match/match_state.h"

#include "app/draw.h"
#include "app/shell.h"
#include "match/timers.h"

// ---------------------------------------------------------------------------
// Step 5: combo banners
// ---------------------------------------------------------------------------

// Where the banner of side s rests: the player's below the computer's,
// between the rows.
constexpr int BANNER_X = 192;
static int BannerY(int s) { return 246 - 52 * s; }

// Up(u) rises from the bottom edge and Down(u) comes from above the top
// edge; both reach the resting place in 16 frames.  The steps are
// (480 - Y) / 16 and (Y + 50) / 16, fractions for both sides.
static int BannerUp(int s, int u) {
    return static_cast<int>(BannerY(s) + (14.625 + 3.25 * s) * u);
}
static int BannerDown(int s, int u) {
    return static_cast<int>(BannerY(s) - (18.5 - 3.25 * s) * u);
}

static void Banner(int n, int x, int y, uint32_t colour) {
    SetRects(x, y, 256, 50, 0, 50 * (5 - n), 256, 50);
    PutQuad(ComboSprite, colour);
}

// The flush circles round its resting place in four jumps of 8 frames,
// each position flashing and fading, then hides until its exit.
static void FlushBanner(int s, int t) {
    const int y = BannerY(s);
    if (t > FLUSH_HIDE && t <= SHOWDOWN_START) {
        static const int dx[4] = {25, 0, -25, 0};   // right, below, left, above
        static const int dy[4] = {0, 25, 0, -25};
        const int b = (t - 1 - FLUSH_HIDE) / FLUSH_JUMP;
        Banner(COMBO_FLUSH, BANNER_X + dx[b], y + dy[b], Alpha(24 * ((t - 1) % FLUSH_JUMP + 1)));
    } else if (t <= SHOWDOWN_EXIT) {
        Banner(COMBO_FLUSH, BANNER_X, y, Alpha(16 * t - 1));
    }
}

static void ComboBanner(int s, int n, int t) {
    const int y = BannerY(s);
    const uint32_t half = Alpha(128);
    if (n == COMBO_FLUSH) {
        FlushBanner(s, t);
    } else if (t > SHOWDOWN_STAND) {
        // Entrance, t 64 to 49; the slides cover 28 pixels a frame.
        const int in = t - SHOWDOWN_STAND;
        switch (n) {
        case COMBO_STRAIGHT:
            Banner(n, BANNER_X + 28 * (SHOWDOWN_STAND - t), y, OPAQUE);
            break;
        case COMBO_FULL_HOUSE:
            Banner(n, BANNER_X, BannerUp(s, in), OPAQUE);
            break;
        case COMBO_FOUR:
            Banner(n, BANNER_X + 28 * (SHOWDOWN_STAND - t), y, half);
            Banner(n, BANNER_X, BannerUp(s, in), half);
            Banner(n, BANNER_X - 28 * (SHOWDOWN_STAND - t), y, half);
            Banner(n, BANNER_X, BannerDown(s, in), half);
            break;
        default:
            Banner(n, BANNER_X, y, Alpha(16 * (SHOWDOWN_START + 1 - t) - 1));
            break;
        }
    } else if (t > SHOWDOWN_EXIT) {
        Banner(n, BANNER_X, y, OPAQUE);
    } else if (t >= 1) {
        // Exit, t 16 to 1.
        const int out = SHOWDOWN_EXIT + 1 - t;
        switch (n) {
        case COMBO_STRAIGHT:
            Banner(n, BANNER_X + 28 * out, y, OPAQUE);
            break;
        case COMBO_FULL_HOUSE:
            Banner(n, BANNER_X, BannerDown(s, out), OPAQUE);
            break;
        case COMBO_FOUR:
            Banner(n, BANNER_X, y, Alpha(16 * t - 1));
            break;
        default:
            Banner(n, BANNER_X - 28 * out, y, half);
            Banner(n, BANNER_X, BannerUp(s, out), half);
            Banner(n, BANNER_X + 28 * out, y, half);
            Banner(n, BANNER_X, BannerDown(s, out), half);
            break;
        }
    }
}

// Two four-copy banners in one frame are eight quads for the six places of
// ComboSprite: the computer's last two copies are the ones dropped.
void DrawComboBanners() {
    const int t = SceneTimer;
    for (int s = 0; s < 2; ++s) {
        ComboSweep(s);
        const int n = Counts[s];
        if (n >= COMBO_FLUSH && n <= COMBO_STRAIGHT_FLUSH) ComboBanner(s, n, t);
    }
}

// ---------------------------------------------------------------------------
// Step 6: battle burst
// ---------------------------------------------------------------------------

// Over the beaten card of the column being fought, growing from 47 x 65 to
// 132 x 180 and fading from 240 to 10 over the 24 frames of the battle.
// Only wins by suit (11..14) and by a two over a joker (15) show one.
void DrawBattleBurst() {
    RemoveBeatenCards();
    int s = 0;
    while (s < 2 && Counts[s] <= VERDICT_PLAIN) ++s;
    if (s == 2) return;
    const int v = Counts[s];
    const int t = SceneTimer;
    const int n = BATTLE_FRAMES;
    const int j = (t - 1) / n, r = (t - 1) % n;
    SetRects(136 + 80 * j + 44 * (r - n) / n, 128 + 160 * s + 60 * (r - n) / n,
             44 + 88 * (n - r) / n, 60 + 120 * (n - r) / n,
             48 * v - 430, 322, 44, 60);
    PutQuad(TableSprite, Alpha(10 * (r + 1)));
}

// ---------------------------------------------------------------------------
// Step 7: result of the round
// ---------------------------------------------------------------------------

// Counts holds the cards left on each side.  The plate fades in at the
// centre, stands while the result cue sounds, and parts in two.
void DrawRoundResult() {
    const int t = SceneTimer;
    const int p = Counts[0] > Counts[1] ? 0 : Counts[0] < Counts[1] ? 1 : 2;
    if (t > RESULT_PART) {
        SetRects(256, 208, 128, 64, 128 * p, 384, 128, 64);
        PutQuad(TableSprite, t > RESULT_CUE ? Alpha(16 * (RESULT_START - t)) : OPAQUE);
    } else if (t >= 1) {
        const uint32_t half = Alpha(128);
        SetRects(24 * t - 128, 208, 128, 64, 128 * p, 384, 128, 64);
        PutQuad(TableSprite, half);
        SetRects(640 - 24 * t, 208, 128, 64, 128 * p, 384, 128, 64);
        PutQuad(TableSprite, half);
    }
}
