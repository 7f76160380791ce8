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

    // One frame of the match, as the game's frame runs it with the match's
    // step alone; returns the effect files played in it.
    std::vector<std::string> Frame() {
        TestClearCalls();
        TestClearQuads();
        GameFrame(MatchStep);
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

    // Sets the mouse for the next frame: the pointer, the buttons held now
    // and the wheel's running sum, read as a frame reads them.
    void Mouse(int x, int y, int buttons, int wheel = 0) {
        TestMouse(x, y, buttons, wheel);
        held = buttons;
    }

    std::string loaded;   // the path of the effect loaded last
    int held = 0;         // the buttons Mouse said are held
};

// The path of an effect from its plain name: "t_down" gives csnd\t_down.wav.
inline std::string Sound(const char *name) { return std::string("csnd\\") + name + ".wav"; }
