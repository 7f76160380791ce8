// scene.cpp -- the scene controller: dispatch on Scene, the fade out of the
// title (into a match, or out of the program), and the match introduction.
#include "scenes/scenes.h"

#include "app/draw.h"
#include "app/settings.h"
#include "app/shell.h"
#include "app/sound.h"
#include "match/match_state.h"
#include "match/timers.h"

// ---------------------------------------------------------------------------
// Fade out of the title, shared by SceneStartMatch and SceneQuit.
// 16 frames of the menu fading over the title, 32 of the title fading to
// black, then black; the music fades all along.
// ---------------------------------------------------------------------------

static void FadeOutStep() {
    const int t = SceneTimer;

    // Once the quit has been asked for, nothing more happens here until the
    // program closes.
    if (Scene == SceneQuit && t >= 48) return;

    if (t < 16) {
        SetRects(0, 0, 640, 480, 0, 0, 640, 480);
        PutQuad(TableSprite, OPAQUE);
        // The items start from the unlit alpha of the menu, and are drawn
        // 62 rows tall here.
        for (int i = 0; i < 3; ++i) {
            SetRects(257, 257 + 64 * i, 126, 62, 128 * i + 1, 481, 126, 62);
            PutQuad(TableSprite, Alpha(160 - 10 * t));
        }
    } else if (t < 48) {
        SetRects(0, 0, 640, 480, 0, 0, 640, 480);
        PutQuad(TableSprite, Alpha(255 - 8 * (t - 16)));
    }

    if (BgmVolume > 0)
        SetMusicPercent(static_cast<float>(BgmVolume * (50 - t) * 2 * 0.01));

    SceneTimer = static_cast<int8_t>(t + 1);
    const int n = SceneTimer;

    if (n == 48) {
        if (Scene == SceneQuit) {
            EndApplication();
            return;
        }
        // The title sheet stays loaded; the next title gets it back.
        SheetTexture = CTexture::CreateFromFile("cgrp\\card.png", 14, 0, false);
        SetBatchTexture(TableSprite, 0, SheetTexture);
    }
    if (n == 50 && Scene == SceneStartMatch) {
        BuildDeck();
        // At volume 0 no music is loaded or switched for the match.
        if (BgmVolume > 0) {
            LoadMusic("csnd\\battle.mid");
            StartMusic();
            SetMusicPercent(static_cast<float>(BgmVolume));
        }
        Scene = SceneMatchIntro;   // the timer stays 50
    }
}

// ---------------------------------------------------------------------------
// Match introduction: the table and the empty results under a cover that
// stays opaque down to timer 32 and then thins out by 8 a frame.
// ---------------------------------------------------------------------------

static void MatchIntroStep() {
    DrawBackPanel();
    // The results display as it looks with both counts at 0.
    for (int s = 0; s < 2; ++s) {
        SetRects(512 * s + 16, 192, 96, 48, 128 * s, 384, 128, 64);
        PutQuad(TableSprite, OPAQUE);
        SetRects(512 * s + 74, 240, 20, 36, 210, 476, 20, 36);
        PutQuad(TableSprite, OPAQUE);
    }

    if (SceneTimer <= 0) {
        SceneTimer = MATCH_START;
        Scene = SceneMatch;
        return;
    }
    SceneTimer = static_cast<int8_t>(SceneTimer - 1);
    SetRects(0, 0, 640, 480, 171, 510, 1, 1);
    PutQuad(TableSprite, SceneTimer < 32 ? Alpha(8 * SceneTimer) : OPAQUE);
}

// ---------------------------------------------------------------------------
// Once per frame, between reading the mouse and drawing the batches.
// ---------------------------------------------------------------------------

void SceneStep() {
    switch (Scene) {
    case SceneTitle:
        TitleStep();
        break;
    case SceneStartMatch:
    case SceneQuit:
        FadeOutStep();
        break;
    case SceneMatchIntro:
        MatchIntroStep();
        break;
    case SceneMatch:
        // The match leaves this scene itself, through MatchReset.
        DrawBackPanel();
        MatchStep();
        break;
    case SceneOptions:
        OptionsStep();
        break;
    default:
        break;
    }
}
