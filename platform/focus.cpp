// focus.cpp -- the keyboard's and the pad's focus over the game's places,
// and the mouse record it makes (focus.h).
#include "focus.h"

#include "internal.h"

#include <cstdlib>
#include <vector>

namespace {

// A click: pressed, held two frames, released in the fourth, as a hand
// does; a slider drag moves the held button in its second frame.
constexpr int CLICK_FRAMES = 4;
constexpr int SLIDER_STEP = 5;
// The pad's directions repeat after 24 frames held, then every 6.
constexpr int REPEAT_FIRST = 24, REPEAT_NEXT = 6;
// Back held this long is Escape.
constexpr int BACK_FRAMES = 60;

bool enabled;
ClickPlaces places;        // as the game listed them at the last look
int screen = CLICK_SCREEN_NONE;
int focusId = -1;          // the focused place's id
int lastX, lastY;          // the focus's centre when last placed
bool shown;
bool takerWasLive;         // the place that takes the focus was clickable at the last look

// The click being made: which button, how far along, where.
int clickBit;              // 0: none
int clickStep;
int pressX, pressY, dragX;

int32_t wheelAdded;        // the notches the keys turned, 120 each

bool liveKnown;
int32_t liveX, liveY, liveButtons, liveWheel;

int padRepeat[4];          // frames to a direction's next repeat
int backHeld;

FocusBar presentedBars[FOCUS_BARS];
int presentedCount;

std::vector<uint32_t> covered;   // what the painted outline covers

int IndexOf(int id) {
    for (int i = 0; i < places.count; ++i)
        if (places.place[i].id == id) return i;
    return -1;
}

// Where the pointer goes on a place: its centre, or a slider's knob.
int PointX(const ClickPlace &p) {
    if (p.kind == PLACE_KIND_SLIDER) return 273 + 2 * p.value;
    return p.x + p.w / 2;
}
// The moves go between the places' centres.
int CentreX(const ClickPlace &p) { return p.x + p.w / 2; }
int CentreY(const ClickPlace &p) { return p.y + p.h / 2; }

void FocusOn(int i) {
    if (i < 0 || i >= places.count) return;
    focusId = places.place[i].id;
    lastX = CentreX(places.place[i]);
    lastY = CentreY(places.place[i]);
}

// The place nearest to where the focus last stood.
int Nearest() {
    int best = -1;
    long bestD = 0;
    for (int i = 0; i < places.count; ++i) {
        const long dx = CentreX(places.place[i]) - lastX, dy = CentreY(places.place[i]) - lastY;
        const long d = dx * dx + dy * dy;
        if (best < 0 || d < bestD) best = i, bestD = d;
    }
    return best;
}

// Asks the game for its places: a new screen puts the focus on its first
// place; a place that went away hands the focus to the nearest; the place
// that takes the focus takes it as it starts to take clicks.
void Look() {
    ListClickPlaces(&places);
    if (places.count > CLICK_PLACES_MAX) places.count = CLICK_PLACES_MAX;
    if (places.count < 0) places.count = 0;
    if (places.screen != screen) {
        screen = places.screen;
        focusId = -1;
        takerWasLive = false;
    }
    bool takerLive = false;
    for (int i = 0; i < places.count; ++i) {
        if (!(places.place[i].flags & CLICK_PLACE_TAKES_FOCUS) || !places.clickable) continue;
        takerLive = true;
        if (!takerWasLive) FocusOn(i);
    }
    takerWasLive = takerLive;
    if (places.count == 0) return;
    if (focusId < 0) FocusOn(0);
    else if (IndexOf(focusId) < 0) FocusOn(Nearest());
    const int i = IndexOf(focusId);
    lastX = CentreX(places.place[i]);
    lastY = CentreY(places.place[i]);
}

// The nearest place whose centre lies that way: the distance along the
// direction plus twice the distance across it; the first listed of equals.
int Toward(int dx, int dy) {
    const int from = IndexOf(focusId);
    if (from < 0) return -1;
    const int fx = CentreX(places.place[from]), fy = CentreY(places.place[from]);
    int best = -1;
    long bestScore = 0;
    for (int i = 0; i < places.count; ++i) {
        if (i == from) continue;
        const int ox = CentreX(places.place[i]) - fx, oy = CentreY(places.place[i]) - fy;
        const long along = static_cast<long>(ox) * dx + static_cast<long>(oy) * dy;
        const long across = std::labs(static_cast<long>(ox) * dy - static_cast<long>(oy) * dx);
        if (along <= 0) continue;
        const long score = along + 2 * across;
        if (best < 0 || score < bestScore) best = i, bestScore = score;
    }
    return best;
}

bool HasCards() {
    for (int i = 0; i < places.count; ++i)
        if (places.place[i].kind == PLACE_KIND_CARD) return true;
    return false;
}

// The first or last card when the screen has cards, else the first or last place.
int Edge(bool last) {
    const bool cards = HasCards();
    int found = -1;
    for (int i = 0; i < places.count; ++i) {
        if (cards && places.place[i].kind != PLACE_KIND_CARD) continue;
        if (found < 0 || last) found = i;
    }
    return found;
}

int NthCard(int n) {
    for (int i = 0; i < places.count; ++i)
        if (places.place[i].kind == PLACE_KIND_CARD && n-- == 0) return i;
    return -1;
}

const ClickPlace *Focused() {
    const int i = IndexOf(focusId);
    return i < 0 ? nullptr : &places.place[i];
}

// Starts a click of the button at the focus; dropped, as the game would
// drop it, while the game takes no click or while a click is being made.
void Click(int bit, int toX = -1) {
    const ClickPlace *p = Focused();
    if (!p || !places.clickable || clickBit) return;
    clickBit = bit;
    clickStep = 0;
    pressX = PointX(*p);
    pressY = CentreY(*p);
    dragX = toX < 0 ? pressX : toX;
}

void Move(int dx, int dy) {
    const ClickPlace *p = Focused();
    if (p && p->kind == PLACE_KIND_SLIDER && dx != 0) {
        int v = p->value + dx * SLIDER_STEP;
        v = v < 0 ? 0 : v > 100 ? 100 : v;
        Click(1, 273 + 2 * v);
        return;
    }
    FocusOn(Toward(dx, dy));
}

void Step(int by) {
    if (places.count == 0) return;
    const int i = IndexOf(focusId);
    FocusOn(((i < 0 ? 0 : i) + by + places.count) % places.count);
}

void Wheel() {
    if (!places.clickable || places.count == 0) return;
    wheelAdded += 120;
}

void Show() {
    if (!shown) {
        shown = true;
        // The real pointer, where it stands now, is the one to move away from.
        liveKnown = false;
    }
}

}  // namespace

void FocusEnable(bool on) {
    enabled = on;
    if (!on) shown = false;
}

bool FocusEnabled() { return enabled; }

void FocusKey(uintptr_t vk, bool shift) {
    if (!enabled) return;
    Look();
    if (places.count == 0) return;
    switch (vk) {
    case FOCUS_KEY_LEFT: Move(-1, 0); break;
    case FOCUS_KEY_RIGHT: Move(1, 0); break;
    case FOCUS_KEY_UP: Move(0, -1); break;
    case FOCUS_KEY_DOWN: Move(0, 1); break;
    case FOCUS_KEY_TAB: Step(shift ? -1 : 1); break;
    case FOCUS_KEY_HOME: FocusOn(Edge(false)); break;
    case FOCUS_KEY_END: FocusOn(Edge(true)); break;
    case FOCUS_KEY_RETURN:
    case FOCUS_KEY_SPACE: {
        const ClickPlace *p = Focused();
        if (p && p->kind != PLACE_KIND_SLIDER) Click(1);
        break;
    }
    case FOCUS_KEY_BACK: Click(2); break;
    case 'M':
    case FOCUS_KEY_APPS: Wheel(); break;
    default: {
        int n = -1;
        if (vk >= '1' && vk <= '7') n = static_cast<int>(vk - '1');
        if (vk >= FOCUS_KEY_NUMPAD1 && vk < FOCUS_KEY_NUMPAD1 + 7) n = static_cast<int>(vk - FOCUS_KEY_NUMPAD1);
        if (n < 0) return;   // not a key of the focus: it shows nothing
        const int i = NthCard(n);
        if (i < 0 || !places.clickable || clickBit) return;
        FocusOn(i);
        Click(1);
        break;
    }
    }
    Show();
}

bool FocusPad(int held, int pressed) {
    if (!enabled) {
        backHeld = 0;
        return false;
    }
    static const int dirs[4][3] = {{PAD_UP, 0, -1}, {PAD_DOWN, 0, 1}, {PAD_LEFT, -1, 0}, {PAD_RIGHT, 1, 0}};
    const int down = held | pressed;
    if (down & ~PAD_BACK) Look();
    for (int d = 0; d < 4; ++d) {
        const int bit = dirs[d][0];
        bool go = false;
        if (pressed & bit) {
            go = true;
            padRepeat[d] = REPEAT_FIRST;
        } else if (held & bit) {
            if (--padRepeat[d] <= 0) {
                go = true;
                padRepeat[d] = REPEAT_NEXT;
            }
        }
        if (go && places.count > 0) {
            Move(dirs[d][1], dirs[d][2]);
            Show();
        }
    }
    if (places.count > 0) {
        if (pressed & PAD_A) {
            const ClickPlace *p = Focused();
            if (p && p->kind != PLACE_KIND_SLIDER) Click(1);
            Show();
        }
        if (pressed & PAD_B) Click(2), Show();
        if (pressed & (PAD_Y | PAD_START)) Wheel(), Show();
    }
    if (held & PAD_BACK) {
        if (++backHeld == BACK_FRAMES) return true;
    } else {
        backHeld = 0;
    }
    return false;
}

void FocusFrame(LiveInput *in) {
    if (!enabled) return;
    // The real mouse wins the moment it does anything.
    const bool moved = liveKnown && (in->x != liveX || in->y != liveY || in->wheel != liveWheel ||
                                     (in->buttons & ~liveButtons) != 0);
    liveKnown = true;
    liveX = in->x, liveY = in->y, liveButtons = in->buttons, liveWheel = in->wheel;
    in->wheel += wheelAdded;
    if (shown && moved) {
        shown = false;
        clickBit = 0;
    }
    Look();
    if (!shown) return;
    const ClickPlace *p = Focused();
    if (clickBit) {
        in->x = clickStep == 0 ? pressX : dragX;
        in->y = pressY;
        if (clickStep < CLICK_FRAMES - 1) in->buttons |= clickBit;
        if (++clickStep == CLICK_FRAMES) clickBit = 0;
    } else if (p) {
        in->x = PointX(*p);
        in->y = CentreY(*p);
    }
}

void FocusHide() {
    shown = false;
    clickBit = 0;
}

// ---------------------------------------------------------------------------
// The outline: a light ring two pixels wide between two dark ones, three
// pixels out from the place, clipped to the picture.
// ---------------------------------------------------------------------------

int FocusBars(FocusBar *bars) {
    const ClickPlace *p = Focused();
    if (!enabled || !shown || !p) return 0;
    static const struct { int out, width; uint32_t argb; } rings[3] = {
        {5, 1, 0xFF101010u}, {4, 2, 0xFFFFD800u}, {2, 1, 0xFF101010u}};
    int n = 0;
    for (const auto &r : rings) {
        const int x0 = p->x - r.out, y0 = p->y - r.out;
        const int x1 = p->x + p->w + r.out, y1 = p->y + p->h + r.out;
        const FocusBar sides[4] = {{x0, y0, x1 - x0, r.width, r.argb},
                                   {x0, y1 - r.width, x1 - x0, r.width, r.argb},
                                   {x0, y0 + r.width, r.width, y1 - y0 - 2 * r.width, r.argb},
                                   {x1 - r.width, y0 + r.width, r.width, y1 - y0 - 2 * r.width, r.argb}};
        for (FocusBar b : sides) {
            if (b.x < 0) b.w += b.x, b.x = 0;
            if (b.y < 0) b.h += b.y, b.y = 0;
            if (b.x + b.w > 640) b.w = 640 - b.x;
            if (b.y + b.h > 480) b.h = 480 - b.y;
            if (b.w > 0 && b.h > 0) bars[n++] = b;
        }
    }
    return n;
}

bool FocusChanged() {
    FocusBar now[FOCUS_BARS];
    const int n = FocusBars(now);
    if (n != presentedCount) return true;
    for (int i = 0; i < n; ++i) {
        const FocusBar &a = now[i], &b = presentedBars[i];
        if (a.x != b.x || a.y != b.y || a.w != b.w || a.h != b.h || a.argb != b.argb) return true;
    }
    return false;
}

void FocusPresented() { presentedCount = FocusBars(presentedBars); }

void FocusPaint(uint32_t *picture) {
    covered.clear();
    FocusBar bars[FOCUS_BARS];
    const int n = FocusBars(bars);
    for (int i = 0; i < n; ++i) {
        const FocusBar &b = bars[i];
        for (int y = b.y; y < b.y + b.h; ++y) {
            uint32_t *row = picture + static_cast<size_t>(y) * 640;
            for (int x = b.x; x < b.x + b.w; ++x) {
                covered.push_back(static_cast<uint32_t>(y * 640 + x));
                covered.push_back(row[x]);
                row[x] = b.argb;
            }
        }
    }
}

void FocusUnpaint(uint32_t *picture) {
    // Backwards: where bars overlap, the first one painted covered the picture.
    for (size_t i = covered.size(); i >= 2; i -= 2) picture[covered[i - 2]] = covered[i - 1];
    covered.clear();
}

FocusView FocusNow() { return FocusView{shown, focusId}; }

void FocusReset() {
    places = ClickPlaces{};
    screen = CLICK_SCREEN_NONE;
    focusId = -1;
    shown = takerWasLive = false;
    clickBit = clickStep = 0;
    wheelAdded = 0;
    liveKnown = false;
    for (int &r : padRepeat) r = 0;
    backHeld = 0;
    presentedCount = 0;
    covered.clear();
}
