// table.cpp -- the drawing pass of the match and the cards themselves: the
// back panel, both hands (dealt cards fading in, chosen cards travelling to
// the rows at the commit), the selection markers with their swing, the set
// button, and the two rows with their turn-over animations.
//
// Everything is keyed on MatchPhase, SceneTimer, TurnMode, Hands, Rows,
// Counts and Deck; the marker swing is the only state kept between frames.
#include "match/match_state.h"

#include "app/draw.h"
#include "app/places.h"
#include "app/shell.h"
#include "match/timers.h"

// The turn-overs advance by an eighth of a quarter turn per frame, so a card
// turns over in 16 frames and shows its other side from the eighth on.
constexpr int TURN_STEP = 2048;
constexpr int QUARTER_TURN = 16384;
constexpr int HALF_TURN = 32768;
constexpr int TURN_OVER = 16;

// ---------------------------------------------------------------------------
// Card sheet and table layout
// ---------------------------------------------------------------------------

static void CardBackSource() { SourceRect = {464.0f, 448.0f, 48.0f, 64.0f}; }

// Faces lie in code order, ten to a sheet row; both jokers share a picture.
static void CardSource(int c) {
    if (c > CARD_LAST_PLAIN) {
        SourceRect = {416.0f, 448.0f, 48.0f, 64.0f};
    } else if (c >= 1) {
        SourceRect = {static_cast<float>((c - 1) % 10 * 48),
                      static_cast<float>((c - 1) / 10 * 64), 48.0f, 64.0f};
    } else {
        CardBackSource();
    }
}

static void CardDest(int x, int y) {
    DestRect = {static_cast<float>(x), static_cast<float>(y), 48.0f, 64.0f};
}

// The computer's hand runs right to left, its slot 0 rightmost.
static int HandX(int s, int k) { return s == 0 ? Places[PLACE_HAND_CARD + k].x : 488 - 64 * k; }
static int HandY(int s) { return s == 0 ? Places[PLACE_HAND_CARD].y : 32; }
static int RowX(int j) { return 136 + 80 * j; }
static int RowY(int s) { return 288 - 160 * s; }

// ---------------------------------------------------------------------------
// The pass
// ---------------------------------------------------------------------------

// The table background, drawn at once under both batches.
void DrawBackPanel() {
    SetRects(0, 0, 640, 480, 0, 0, 640, 480);
    DrawQuadNow(BackTexture, &DestRect, &SourceRect, OPAQUE);
}

// The order of the steps is the order of the quads, and so of what covers
// what and of what is dropped first when a batch is full.  The sweep, the
// removal of beaten cards and the end of the return to the title run inside
// steps 5, 6 and 8, after the rows of the frame are drawn.
void DrawTable() {
    DrawResultsPlates();                        // 1
    DrawHands();                                // 2
    if (MatchPhase == PHASE_TURN) DrawMarkers();                // 3
    if (MatchPhase >= PHASE_REVEAL && MatchPhase <= PHASE_RESULT)
        DrawRows();                                             // 4
    if (MatchPhase == PHASE_SHOWDOWN) DrawComboBanners();       // 5
    if (MatchPhase == PHASE_BATTLE) DrawBattleBurst();          // 6
    if (MatchPhase == PHASE_RESULT) DrawRoundResult();          // 7
    if (TurnMode > TURN_CHOOSE) DrawCommandMenu();              // 8
}

// ---------------------------------------------------------------------------
// Step 2: hands
// ---------------------------------------------------------------------------

// The first row slot that names hand slot k, or -1.
static int RowSlotOf(int s, int k) {
    for (int j = 0; j < ROW_SIZE; ++j)
        if (Rows[s][j] == k + 1) return j;
    return -1;
}

// A chosen card on its way from hand slot k to row slot j while the timer
// runs from COMMIT_START down: the last sixteenth of the way is covered by
// the frame that turns the row into cards.  It turns half over and shows its
// back from the quarter turn on.
static void DrawTravellingCard(int s, int k, int j, int t) {
    const int d = t - COMMIT_AT, span = COMMIT_START - COMMIT_AT;
    const int rx = RowX(j), ry = RowY(s);
    const int x = rx + (HandX(s, k) - rx) * d / span;
    const int y = ry + (HandY(s) - ry) * d / span;
    const int angle = (COMMIT_START - t) * TURN_STEP;
    CardDest(x, y);
    if (angle < QUARTER_TURN) CardSource(Hands[s][k]);
    else CardBackSource();
    PutQuadFlipped(TableSprite, OPAQUE, angle);
}

static uint32_t HandCardColour(int s, int k, int t) {
    // The card of the current deal step fades in where it lies.
    if (MatchPhase == PHASE_DEAL && t > 0 && Counts[s] == k) return Alpha(16 * (DEAL_WAIT - t));
    // A spent deck: the hands are emptied at the end of the round.
    if (MatchPhase == PHASE_RESULT && Deck[0] == CARD_NONE && t > 0 && t <= RESULT_PART)
        return Alpha(16 * t - 1);
    return OPAQUE;
}

void DrawHands() {
    const int t = SceneTimer;
    for (int s = 0; s < 2; ++s) {
        for (int k = 0; k < HAND_SIZE; ++k) {
            const int c = Hands[s][k];
            if (c <= 0) continue;
            if (t > COMMIT_AT && MatchPhase == PHASE_TURN) {
                const int j = RowSlotOf(s, k);
                if (j >= 0) {
                    DrawTravellingCard(s, k, j, t);
                    continue;
                }
            }
            CardDest(HandX(s, k), HandY(s));
            CardSource(c);
            PutQuad(TableSprite, t > COMMIT_AT ? OPAQUE : HandCardColour(s, k, t));
        }
    }
}

// ---------------------------------------------------------------------------
// Step 3: marker swing, selection markers, set button
// ---------------------------------------------------------------------------

// A triangle wave of increments: SwingAngle rocks with a period of 64
// updates, -120 -> 0 -> 136 -> 16 -> -120 at every sixteenth.
static void UpdateSwing() {
    const int q = SwingTimer / 16;
    int step;
    if (q == 0) step = SwingTimer;
    else if (q == 3) step = SwingTimer - 64;
    else step = 32 - SwingTimer;
    SwingAngle = static_cast<int16_t>(SwingAngle + step);
    SwingTimer = static_cast<int8_t>(SwingTimer + 1);
    if (SwingTimer == 64) SwingTimer = 0;
}

static uint32_t MarkerColour(int j, int t) {
    if (t > COMMIT_AT) return Alpha(16 * (t - COMMIT_AT) - 1);             // commit
    if (t >= PAUSE_END || TurnMode != TURN_CHOOSE) return OPAQUE;          // pause, menu
    if (t > TAKE_BACK_END) return Alpha(16 * (t - TAKE_BACK_END) - 1);     // take-back
    if (t >= 1 && (t - 1) / LAY_FRAMES == j)                               // just laid
        return Alpha(32 * (LAY_FRAMES * (j + 1) - t));
    return OPAQUE;
}

// Drawn only for a full row.  It is absent while the fifth card's marker
// fades in, then fades in itself during the pause that follows.
static void DrawSetButton(int t) {
    uint32_t colour;
    if (TurnMode > TURN_CHOOSE || t == 0)
        colour = OPAQUE;
    else if (t > COMMIT_AT && t <= COMMIT_START)
        colour = Alpha(16 * (t - COMMIT_AT) - 1);
    else if (t > PAUSE_END && t <= PAUSE_START)
        colour = Alpha(16 * (PAUSE_START - t));
    else if (t > TAKE_BACK_END && t <= TAKE_BACK_START)
        colour = Alpha(16 * (t - TAKE_BACK_END) - 1);
    else
        return;
    PlaceDest(PLACE_SET);
    SourceRect = {432.0f, 368.0f, 80.0f, 80.0f};
    PutQuad(TableSprite, colour);
}

void DrawMarkers() {
    const int t = SceneTimer;
    if (Rows[0][0] > 0) UpdateSwing();
    for (int j = 0; j < ROW_SIZE; ++j) {
        const int h = Rows[0][j];
        if (h <= 0) continue;
        SetRects(48 + 64 * h, 360, 32, 64, 32 * j + 1, 447, 32, 64);
        PutQuadTurned(TableSprite, MarkerColour(j, t), 40 * SwingAngle);
    }
    if (Rows[0][4] > 0) DrawSetButton(t);
}

// ---------------------------------------------------------------------------
// Step 4: rows
// ---------------------------------------------------------------------------

static bool RowFaceUp(int s, int j, int t) {
    if (MatchPhase == PHASE_REVEAL) return t > REVEAL_STEP * j + TURN_OVER / 2;
    return Rows[s][j] > 0;
}

void DrawRows() {
    const int t = SceneTimer;
    for (int s = 0; s < 2; ++s) {
        for (int j = 0; j < ROW_SIZE; ++j) {
            CardDest(RowX(j), RowY(s));
            if (RowFaceUp(s, j, t)) CardSource(Rows[s][j]);
            else CardBackSource();

            switch (MatchPhase) {
            case PHASE_REVEAL:
                // Column j turns over in the 16 frames after 8j, both rows
                // together.
                if (t > REVEAL_STEP * j && t <= REVEAL_STEP * j + TURN_OVER)
                    PutQuadFlipped(TableSprite, OPAQUE, (REVEAL_STEP * j + TURN_OVER - t) * TURN_STEP);
                else
                    PutQuad(TableSprite, OPAQUE);
                break;
            case PHASE_SHOWDOWN:
                // The row of the lower combo turns face down; it is swept at
                // SWEEP_AT, after this frame's drawing.
                if (t < SHOWDOWN_EXIT && Counts[s] < Counts[1 - s])
                    PutQuadFlipped(TableSprite, OPAQUE, (SHOWDOWN_EXIT - t) * TURN_STEP);
                else
                    PutQuad(TableSprite, OPAQUE);
                break;
            case PHASE_BATTLE: {
                // The card that lost or tied column j turns over during the
                // first 16 frames of its battle; none does at 0 and below,
                // between battles.
                const int col = (t - 1) / BATTLE_FRAMES;
                const int into = BATTLE_FRAMES - 1 - (t - 1) % BATTLE_FRAMES;
                if (col == j && into < TURN_OVER && Counts[1 - s] > 0)
                    PutQuadFlipped(TableSprite, OPAQUE, (into - TURN_OVER) * TURN_STEP + HALF_TURN);
                else
                    PutQuad(TableSprite, OPAQUE);
                break;
            }
            default:
                // Phase 5: the rows fade out and are gone from t 32.
                if (t > 32) PutQuad(TableSprite, Alpha(8 * t - 1));
                break;
            }
        }
    }
}
