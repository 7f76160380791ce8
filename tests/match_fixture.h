// match_fixture.h -- a match on the table without the scenes: the two
// batches, sound on, and the effects played frame by frame.
#pragma once

#include "app/random.h"
#include "game_run.h"
#include "reset_game.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class MatchTable : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGame();
        Scene = SceneMatch;
        BgmVolume = 0;
    }

    // One frame of the match; returns the effect files played in it.
    std::vector<std::string> Frame() {
        TestClearCalls();
        TestClearQuads();
        ResetBatch(TableSprite);
        ResetBatch(ComboSprite);
        MatchStep();
        std::vector<std::string> played;
        for (const std::string &text : TestCalls()) {
            const json::Value c = json::Parse(text);
            if (c[0].s == "se_load") {
                loaded = c[1].s;
            } else if (c[0].s == "se_play") {
                // Hover sounds are left out: only the cues count.
                if (loaded.find("cursor.wav") == std::string::npos &&
                    loaded.find("card.wav") == std::string::npos)
                    played.push_back(loaded);
            }
        }
        return played;
    }

    // Sets the mouse for the next frame from what is held now and before.
    void Mouse(int x, int y, int buttons, int wheel = 0) {
        auto state = [&](int bit) {
            const bool b = held & bit, n = buttons & bit;
            return b ? (n ? BUTTON_HELD : BUTTON_RELEASED) : (n ? BUTTON_PRESSED : BUTTON_UP);
        };
        PrevWheel = MouseState.wheel;
        MouseState.x = x;
        MouseState.y = y;
        MouseState.wheel = wheel;
        MouseState.left = state(1);
        MouseState.right = state(2);
        MouseState.middle = state(4);
        held = buttons;
    }

    std::string loaded;   // the path of the effect loaded last
    int held = 0;
};

// The path of an effect from its plain name: "t_down" gives csnd\t_down.wav.
inline std::string Sound(const char *name) { return std::string("csnd\\") + name + ".wav"; }
