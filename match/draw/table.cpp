// table.cpp -- the drawing pass of the match (placeholder steps; the table,
// effects and menu are drawn by the files of this folder).
#include "match/match_state.h"

#include "app/shell.h"

void DrawBackPanel() {
    SetRects(0, 0, 640, 480, 0, 0, 640, 480);
    DrawQuadNow(BackTexture, &DestRect, &SourceRect, OPAQUE);
}

void DrawTable() {
    DrawResultsPlates();
    DrawHands();
    if (MatchPhase == 1) DrawMarkers();
    if (MatchPhase >= 2 && MatchPhase <= 5) DrawRows();
    if (MatchPhase == 3) DrawComboBanners();
    if (MatchPhase == 4) DrawBattleBurst();
    if (MatchPhase == 5) DrawRoundResult();
    if (TurnMode > 0) DrawCommandMenu();
}

void DrawResultsPlates() {}
void DrawHands() {}
void DrawMarkers() {}
void DrawRows() {}
void DrawComboBanners() {
    ComboSweep(0);
    ComboSweep(1);
}
void DrawBattleBurst() { RemoveBeatenCards(); }
void DrawRoundResult() {}
void DrawCommandMenu() {
    if (SceneTimer == 81) MatchReset();
}
void DrawNumber(int16_t, int, int, int) {}
