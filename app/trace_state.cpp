// trace_state.cpp -- the game's state as every trace line shows it.
#include "app/input.h"
#include "app/settings.h"
#include "app/shell.h"
#include "app/sound.h"
#include "match/match_state.h"
#include "scenes/scenes.h"

#include <string>

// Appends a snapshot of the game's globals to a trace line as JSON members, changing none of them.
// AppendTraceState writes each name through Key and the plain arrays through List, in a fixed
// order. The text starts with a comma and has no outer braces, so the caller must already have
// written the opening brace and a first member, and must close the object.
template <typename T>
static void List(std::string &out, const T *v, int n) {
    out += '[';
    for (int i = 0; i < n; ++i) {
        if (i) out += ',';
        out += std::to_string(static_cast<int>(v[i]));
    }
    out += ']';
}

static void Key(std::string &out, const char *k) {
    out += ",\"";
    out += k;
    out += "\":";
}

void AppendTraceState(std::string &out) {
    // The comma operator runs left to right, so the key is in the string before its value.
    Key(out, "scene"), out += std::to_string(Scene);
    Key(out, "timer"), out += std::to_string(SceneTimer);
    Key(out, "phase"), out += std::to_string(MatchPhase);
    Key(out, "mode"), out += std::to_string(TurnMode);
    Key(out, "deck"), List(out, Deck, DECK_SIZE);
    Key(out, "hands"), out += '[', List(out, Hands[0], HAND_SIZE), out += ',', List(out, Hands[1], HAND_SIZE), out += ']';
    Key(out, "rows"), out += '[', List(out, Rows[0], ROW_SIZE), out += ',', List(out, Rows[1], ROW_SIZE), out += ']';
    // What the pair means follows the phase: the hand slots last filled in the deal, verdicts in
    // the battle, cards left at the result.
    Key(out, "counts"), List(out, Counts, 2);
    Key(out, "match"), List(out, MatchResults, 3);
    Key(out, "total"), List(out, TotalResults, 3);
    Key(out, "combo"), List(out, ComboRecord, 5);
    Key(out, "bgm"), out += std::to_string(BgmVolume);
    Key(out, "se"), out += std::to_string(SeVolume);
    Key(out, "swing"), out += '[' + std::to_string(SwingTimer) + ',' + std::to_string(SwingAngle) + ']';
    Key(out, "grab"), List(out, SliderGrab, 2);
    Key(out, "hover"), out += '[' + std::to_string(HoverItem) + ',' + std::to_string(PrevHoverItem) + ',' +
                              std::to_string(LastCue) + ']';
    Key(out, "sound"), out += std::to_string(SoundHandle);
    Key(out, "music"), out += std::to_string(MusicHandle);
    const MouseData &m = MouseState;
    Key(out, "mouse"), out += '[' + std::to_string(m.x) + ',' + std::to_string(m.y) + ',' +
                              std::to_string(m.wheel) + ',' + std::to_string(m.left) + ',' +
                              std::to_string(m.right) + ',' + std::to_string(m.middle) + ']';
}
