// reset_game.h -- every global of the game back to one known state, for the
// fixtures that run parts of the game in the test program itself.
//
// The state is the one a fresh program has just after set-up, with both
// volumes at 100, a built deck and no records; each fixture then changes
// only what its tests are about.
#pragma once

#include "app/draw.h"
#include "app/input.h"
#include "app/settings.h"
#include "app/shell.h"
#include "app/sound.h"
#include "match/match_state.h"
#include "platform/testing.h"
#include "scenes/scenes.h"

inline void ResetGame() {
    // One pair of batches for the whole program, as the shell has.
    static CSprite2D *table = CSprite2D::Create(390, 1, 0);
    static CSprite2D *combo = CSprite2D::Create(36, 1, 0);
    TableSprite = table;
    ComboSprite = combo;
    ResetBatch(TableSprite);
    ResetBatch(ComboSprite);

    // Sound and music: nothing held.
    LunaSound::Release(SoundHandle);
    LunaMusic::Release(MusicHandle);
    SoundHandle = -1;
    MusicHandle = -1;
    LastCue = 0;
    HoverItem = PrevHoverItem = 0;

    BgmVolume = 100;
    SeVolume = 100;
    for (int16_t &r : TotalResults) r = 0;
    for (int16_t &r : ComboRecord) r = 0;

    MouseState = MouseData{};
    TestForgetMouse();
    PrevWheel = 0;
    SliderGrab[0] = SliderGrab[1] = 0;

    MatchReset();   // rows, hands, counts, phase, turn mode and the match's results
    BuildDeck();
    SwingTimer = 0;
    SwingAngle = -120;
    Scene = SceneTitle;
    SceneTimer = 0;

    TestClearQuads();
    TestClearCalls();
}
