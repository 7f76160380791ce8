// scene.cpp -- the scene controller (placeholder: title goes straight into
// a match).
#include "app/shell.h"
#include "app/sound.h"
#include "match/match_state.h"

void SceneStep() {
    switch (Scene) {
    case SceneTitle:
        TitleStep();
        break;
    case SceneMatch:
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

void TitleStep() {
    SheetTexture = CTexture::CreateFromFile("cgrp\\card.png", 14, 0, false);
    SetBatchTexture(TableSprite, 0, SheetTexture);
    BuildDeck();
    Scene = SceneMatch;
    SceneTimer = 32;
}

void OptionsStep() {}
