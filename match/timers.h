// timers.h -- the SceneTimer values the match's logic and its drawing both
// key on.
//
// Every countdown of the match is set by the logic of one phase (match/) and
// read back, frame by frame, by the drawing pass (match/draw/), which keeps no
// state of its own: what it shows is decided by the range the timer is in.
// A value named here is relied on by more than one file, so a change to one
// of these animations is an edit in this header alone.  Timers are counted
// down unless said otherwise, and the drawing sees the value after the
// frame's logic has run.
#pragma once

// ---------------------------------------------------------------------------
// Phase 0: dealing
// ---------------------------------------------------------------------------

constexpr int MATCH_START = 32;     // the timer a match is entered with
constexpr int DEAL_WAIT = 16;       // after each pair dealt; the new cards fade in

// ---------------------------------------------------------------------------
// Phase 1, choosing: the drawing tells these apart by the timer alone, so
// the ranges must not overlap.
// ---------------------------------------------------------------------------

// Card j of the row laid: 8(j + 1) down to 8j, its marker fading in.  The
// fifth card's runs on into the pause instead of ending at 32.
constexpr int LAY_FRAMES = 8;

// The pause after the fifth card, PAUSE_START down to PAUSE_END; the set
// button fades in.
constexpr int PAUSE_START = 80;
constexpr int PAUSE_END = 64;

// The row taken back, TAKE_BACK_START down to TAKE_BACK_END, markers and set
// button fading out; the row empties at the end.
constexpr int TAKE_BACK_START = 64;
constexpr int TAKE_BACK_END = 48;

// The set button clicked: from COMMIT_START the chosen cards travel to the
// rows, turning over, while markers and set button fade out; at COMMIT_AT
// both rows become cards and phase 2 begins.
constexpr int COMMIT_START = 96;
constexpr int COMMIT_AT = 80;

static_assert(LAY_FRAMES * 5 <= TAKE_BACK_END && TAKE_BACK_START <= PAUSE_END + 1 &&
                  PAUSE_START <= COMMIT_AT,
              "the countdowns of the choosing turn must not overlap");

// ---------------------------------------------------------------------------
// Phase 1, the command menu and its confirmations
// ---------------------------------------------------------------------------

// Each runs from its start down to its end, where the countdown stops (0)
// and the menu is live again.  The drawing keys on the same ranges.
constexpr int MENU_OPEN = 16;       // the menu opens, down to 0
constexpr int MENU_CLOSE = 32;      // the menu closes
constexpr int MENU_CLOSED = 16;
constexpr int CONFIRM_OPEN = 40;    // a confirmation opens
constexpr int CONFIRM_OPENED = 32;
constexpr int CONFIRM_SWITCH = 48;  // one opens in place of the other
constexpr int CONFIRM_SWITCHED = 40;
constexpr int CONFIRM_NO = 56;      // a confirmation closed by no
constexpr int CONFIRM_CLOSED = 48;
constexpr int CLEAR_YES = 80;       // the records cleared; the confirmation stays
constexpr int CLEAR_DONE = 64;
constexpr int LEAVE_YES = 127;      // back to the title
constexpr int LEAVE_END = 81;       // the match ends, in the drawing pass

// ---------------------------------------------------------------------------
// Phase 2: the reveal counts up from 0; a column turns over every 8 frames.
// ---------------------------------------------------------------------------

constexpr int REVEAL_STEP = 8;

// ---------------------------------------------------------------------------
// Phase 3: the combo showdown, SHOWDOWN_START down to 0
// ---------------------------------------------------------------------------

constexpr int SHOWDOWN_START = 64;  // banners enter until SHOWDOWN_STAND
constexpr int SHOWDOWN_STAND = 48;  // and stand until SHOWDOWN_EXIT
constexpr int SHOWDOWN_EXIT = 16;   // then leave; the lower row turns face down
constexpr int SWEEP_AT = 8;         // the lower row is swept off

// A flush's banner jumps every FLUSH_JUMP frames from SHOWDOWN_START until
// FLUSH_HIDE, each jump with a sting, and is hidden until its exit.
constexpr int FLUSH_JUMP = 8;
constexpr int FLUSH_HIDE = 32;

// ---------------------------------------------------------------------------
// Phase 4: each column fought over BATTLE_FRAMES, column k from
// (k + 1) BATTLE_FRAMES down to k BATTLE_FRAMES.
// ---------------------------------------------------------------------------

constexpr int BATTLE_FRAMES = 24;
constexpr int BATTLE_REMOVE = 16;   // timer mod BATTLE_FRAMES: the beaten card goes

// ---------------------------------------------------------------------------
// Phase 5: the result, RESULT_START down to 0
// ---------------------------------------------------------------------------

constexpr int RESULT_START = 64;    // the plate fades in
constexpr int RESULT_CUE = 48;      // the result is heard; the plate stands
constexpr int RESULT_PART = 16;     // the plate parts; a spent deck's hands fade
