// The one-effect-at-a-time rules of the cues and hover sounds, read off the
// calls the platform saw.
#include "game_run.h"
#include "reset_game.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Calls of one step, by name only, loads with their file.
std::vector<std::string> Calls() {
    std::vector<std::string> v;
    for (const std::string &text : TestCalls()) {
        const json::Value c = json::Parse(text);
        std::string name = c[0].s;
        if (name == "se_load") name += " " + c[1].s.substr(c[1].s.find('\\') + 1);
        v.push_back(name);
    }
    TestClearCalls();
    return v;
}

class Cues : public ::testing::Test {
protected:
    void SetUp() override { ResetGame(); }
};

using Seq = std::vector<std::string>;

}  // namespace

TEST_F(Cues, RepeatedCueReplaysWithoutLoading) {
    PlayCue(5);
    EXPECT_EQ(Calls(), (Seq{"se_release", "se_load select.wav", "se_volume", "se_play"}));
    PlayCue(5);
    EXPECT_EQ(Calls(), (Seq{"se_play"}));
    EXPECT_EQ(LastCue, 5);
}

TEST_F(Cues, SharedFileStillReloadsForAnotherCue) {
    PlayCue(1);
    Calls();
    PlayCue(4);
    EXPECT_EQ(Calls(), (Seq{"se_release", "se_load decide.wav", "se_volume", "se_play"}));
    PlayCue(1);
    EXPECT_EQ(Calls(), (Seq{"se_release", "se_load decide.wav", "se_volume", "se_play"}));
}

TEST_F(Cues, HoverSoundLoadsAfreshAndForcesTheNextCueToReload) {
    PlayCue(5);
    HoverItem = 3;
    Calls();
    PlayHoverCue(HOVER_CARD);
    EXPECT_EQ(Calls(), (Seq{"se_release", "se_load card.wav", "se_volume", "se_play"}));
    EXPECT_EQ(LastCue, 101);
    EXPECT_EQ(HoverItem, 0);
    EXPECT_EQ(PrevHoverItem, 3);
    // Resting on the same item plays nothing; another item loads again.
    HoverItem = 3;
    PlayHoverCue(HOVER_CARD);
    EXPECT_TRUE(Calls().empty());
    HoverItem = 4;
    PlayHoverCue(HOVER_CURSOR);
    EXPECT_EQ(Calls(), (Seq{"se_release", "se_load cursor.wav", "se_volume", "se_play"}));
    EXPECT_EQ(LastCue, 100);
    // Off the items and back onto the same one plays it again.
    PlayHoverCue(HOVER_CURSOR);
    HoverItem = 4;
    PlayHoverCue(HOVER_CURSOR);
    EXPECT_EQ(Calls().size(), 4u);
    PlayCue(5);
    EXPECT_EQ(Calls(), (Seq{"se_release", "se_load select.wav", "se_volume", "se_play"}));
}

TEST_F(Cues, SilentVolumeTouchesNothing) {
    PlayCue(8);
    const int32_t loaded = SoundHandle;
    Calls();
    for (int8_t v : {int8_t(0), int8_t(-56)}) {
        SeVolume = v;
        PlayCue(9);
        HoverItem = 2;
        PlayHoverCue(HOVER_CURSOR);
        EXPECT_TRUE(Calls().empty());
        EXPECT_EQ(SoundHandle, loaded);
        EXPECT_EQ(LastCue, 8);
        EXPECT_EQ(HoverItem, 2);     // left as it was
        HoverItem = 0;
    }
}

// Which file each cue plays is checked where the game plays it (the turn,
// the deal, the battles, the showdowns, the results).  A number outside the
// cues plays nothing and keeps the effect that is loaded.
TEST_F(Cues, NumbersOutsideTheCuesPlayNothing) {
    PlayCue(CUE_OPEN);
    const int32_t loaded = SoundHandle;
    Calls();
    for (int8_t cue : {int8_t(0), int8_t(23), int8_t(100), int8_t(101), int8_t(-1), int8_t(127)}) {
        PlayCue(cue);
        EXPECT_TRUE(Calls().empty()) << int(cue);
        EXPECT_EQ(SoundHandle, loaded) << int(cue);
        EXPECT_EQ(LastCue, CUE_OPEN) << int(cue);
    }
    // The last cue and the first are still played.
    PlayCue(22);
    EXPECT_EQ(Calls(), (Seq{"se_release", "se_load draw.wav", "se_volume", "se_play"}));
    PlayCue(1);
    EXPECT_EQ(Calls(), (Seq{"se_release", "se_load decide.wav", "se_volume", "se_play"}));
}
