// places.cpp -- the table of the places the player can click, and the list
// of those live now, read each frame by the platform to move its keyboard
// and pad focus between them.  The list reads the game's state and changes
// nothing, as the trace's state does.
#include "app/places.h"

#include "app/draw.h"
#include "app/input.h"
#include "app/settings.h"
#include "app/shell.h"
#include "match/match_state.h"
#include "scenes/scenes.h"

// x, y, w, h, open, kind, id, flags, value.
#define CLOSED(x, y, w, h, kind) {x, y, w, h, 0, kind, 0, 0, 0}
#define OPEN(x, y, w, h, kind) {x, y, w, h, 1, kind, 0, 0, 0}

const ClickPlace Places[PLACE_COUNT] = {
    // The title's items react to less than their pictures: the top 8 and
    // bottom 4 rows do not, and each reaches one pixel right of its picture.
    OPEN(256, 264, 128, 48, PLACE_KIND_BUTTON),
    OPEN(256, 328, 128, 48, PLACE_KIND_BUTTON),
    OPEN(256, 392, 128, 48, PLACE_KIND_BUTTON),
    // The sliders' bands touch: y = 250 is in neither.
    OPEN(260, 200, 225, 50, PLACE_KIND_SLIDER),
    OPEN(260, 250, 225, 50, PLACE_KIND_SLIDER),
    OPEN(240, 320, 160, 50, PLACE_KIND_BUTTON),
    // Hand cards are 48 pixels wide at a pitch of 64.
    CLOSED(104, 384, 48, 64, PLACE_KIND_CARD),
    CLOSED(168, 384, 48, 64, PLACE_KIND_CARD),
    CLOSED(232, 384, 48, 64, PLACE_KIND_CARD),
    CLOSED(296, 384, 48, 64, PLACE_KIND_CARD),
    CLOSED(360, 384, 48, 64, PLACE_KIND_CARD),
    CLOSED(424, 384, 48, 64, PLACE_KIND_CARD),
    CLOSED(488, 384, 48, 64, PLACE_KIND_CARD),
    CLOSED(280, 200, 80, 80, PLACE_KIND_BUTTON),
    OPEN(160, 392, 80, 28, PLACE_KIND_BUTTON),
    OPEN(280, 392, 80, 28, PLACE_KIND_BUTTON),
    OPEN(400, 392, 80, 28, PLACE_KIND_BUTTON),
    OPEN(150, 436, 40, 28, PLACE_KIND_BUTTON),
    OPEN(210, 436, 40, 28, PLACE_KIND_BUTTON),
    OPEN(270, 436, 40, 28, PLACE_KIND_BUTTON),
    OPEN(330, 436, 40, 28, PLACE_KIND_BUTTON),
};

#undef CLOSED
#undef OPEN

bool PointIn(int p, int x, int y) {
    const ClickPlace &c = Places[p];
    if (c.open) return x > c.x && x < c.x + c.w && y > c.y && y < c.y + c.h;
    return x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h;
}

bool PointerOn(int p) { return PointIn(p, MouseState.x, MouseState.y); }

void PlaceDest(int p) {
    const ClickPlace &c = Places[p];
    DestRect = {static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(c.w),
                static_cast<float>(c.h)};
}

// ---------------------------------------------------------------------------
// The places live now
// ---------------------------------------------------------------------------

static void Add(ClickPlaces *out, int p, int value = 0, uint8_t flags = 0) {
    if (out->count >= CLICK_PLACES_MAX) return;
    ClickPlace c = Places[p];
    c.id = static_cast<int8_t>(p);
    c.flags = flags;
    c.value = static_cast<uint8_t>(value);
    out->place[out->count++] = c;
}

// What the frame about to run will do with a click is decided by the state
// the last one left: the title's menu takes clicks from timer 52, the
// options' panel at 16, the turn while no countdown runs.
static void MatchPlaces(ClickPlaces *out) {
    const bool turn = MatchPhase == PHASE_TURN;
    if (TurnMode == TURN_CHOOSE) {
        out->screen = CLICK_SCREEN_HAND;
        out->clickable = turn && SceneTimer <= 0;
        for (int i = 0; i < HAND_SIZE; ++i)
            if (Hands[0][i] != CARD_NONE) Add(out, PLACE_HAND_CARD + i);
        // The focus goes to the set button as it begins to take the click.
        if (turn && Rows[0][4] > 0) Add(out, PLACE_SET, 0, CLICK_PLACE_TAKES_FOCUS);
        return;
    }
    out->screen = CLICK_SCREEN_MENU;
    out->clickable = turn && SceneTimer <= 0;
    for (int i = 0; i < 3; ++i) Add(out, PLACE_MENU_BUTTON + i);
    // The yes and no of the confirmation open under its button.
    for (int i = 0; i < 2; ++i) {
        if (TurnMode != TURN_CONFIRM_TITLE + i) continue;
        Add(out, PLACE_ANSWER + 2 * i);
        Add(out, PLACE_ANSWER + 2 * i + 1);
    }
}

void ListClickPlaces(ClickPlaces *out) {
    out->screen = CLICK_SCREEN_NONE;
    out->clickable = false;
    out->count = 0;
    switch (Scene) {
    case SceneTitle:
        out->screen = CLICK_SCREEN_TITLE;
        out->clickable = SceneTimer >= TITLE_LIVE;
        for (int i = 0; i < 3; ++i) Add(out, PLACE_TITLE_ITEM + i);
        break;
    case SceneOptions:
        out->screen = CLICK_SCREEN_OPTIONS;
        out->clickable = SceneTimer == 16;
        Add(out, PLACE_SLIDER, BgmVolume);
        Add(out, PLACE_SLIDER + 1, SeVolume);
        Add(out, PLACE_BACK);
        break;
    case SceneMatch:
        MatchPlaces(out);
        break;
    default:
        break;
    }
}
