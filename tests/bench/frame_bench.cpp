// frame_bench.cpp -- the work of one frame in the busiest frames of a match:
// the scene logic and the drawing pass into the two batches, with no window
// and no renderer behind them.
//
//   velmora_bench [--benchmark_filter=...] [--benchmark_min_time=...]
//
// Each case sets the match fields to one frame's state, empties the batches
// and runs one step; the case cycles through the timer values named in its
// comment, so its figure is the mean over those frames, and the /t variants
// give each frame alone.  Sound is off (both volumes 0): a cue that changes
// the loaded effect reads a WAV from the pack, which is the loader's cost,
// not the frame's.
#include "app/draw.h"
#include "app/input.h"
#include "app/settings.h"
#include "app/shell.h"
#include "match/match_state.h"
#include "scenes/scenes.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>

namespace {

void MakeBatches() {
    static CSprite2D *table = CSprite2D::Create(390, 1, 0);
    static CSprite2D *combo = CSprite2D::Create(36, 1, 0);
    TableSprite = table;
    ComboSprite = combo;
}

void QuietSound() {
    SeVolume = 0;
    BgmVolume = 0;
}

// A full hand in slots 0..6 of each side, jokers included.
const int8_t FullHands[2][HAND_SIZE] = {{1, 14, 27, 40, 53, 9, 22}, {13, 26, 39, 52, 54, 8, 21}};

void SetRecords(int16_t v) {
    std::fill(std::begin(ComboRecord), std::end(ComboRecord), v);
    std::fill(std::begin(MatchResults), std::end(MatchResults), v);
    std::fill(std::begin(TotalResults), std::end(TotalResults), v);
}

// The command menu open on "clear the records?", answered yes: records at
// 999 fade out while their zeros fade in (t 80 down to 65), over a player's
// turn with seven cards in hand and all five chosen.
void ClearingState(int t) {
    Scene = SceneMatch;
    MatchPhase = 1;
    TurnMode = TURN_CONFIRM_CLEAR;
    SceneTimer = static_cast<int8_t>(t);
    std::memcpy(Hands, FullHands, sizeof Hands);
    const int8_t chosen[ROW_SIZE] = {1, 2, 3, 4, 5};
    std::memcpy(Rows[0], chosen, sizeof chosen);
    std::memset(Rows[1], 0, sizeof Rows[1]);
    Counts[0] = Counts[1] = 0;
    SetRecords(999);
    MouseState = MouseData{};
    MouseState.x = 290;                 // over "yes", as after the click
    MouseState.y = 450;
}

// Both rows hold four of a kind: the two banners of the showdown with
// equal combos, t 64 down to 49.
void BannersState(int t) {
    Scene = SceneMatch;
    MatchPhase = 3;
    TurnMode = TURN_CHOOSE;
    SceneTimer = static_cast<int8_t>(t);
    std::memset(Hands, 0, sizeof Hands);
    Hands[0][2] = 9, Hands[0][5] = 22;
    Hands[1][1] = 8, Hands[1][4] = 21;
    const int8_t rows[2][ROW_SIZE] = {{1, 14, 27, 40, 5}, {13, 26, 39, 52, 6}};
    std::memcpy(Rows, rows, sizeof Rows);
    Counts[0] = Counts[1] = COMBO_FOUR;
    SetRecords(999);
    MouseState = MouseData{};
}

using StateFn = void (*)(int);

// One frame of the game's step; the loop steps through the timer values
// first..last, or holds the one value given as the case's argument.
template <void (*Step)()>
void RunFrames(benchmark::State &state, StateFn setState, int first, int last) {
    MakeBatches();
    QuietSound();
    const bool single = state.range(0) != 0;
    int t = single ? static_cast<int>(state.range(0)) : first;
    for (auto _ : state) {
        setState(t);
        ResetBatch(TableSprite);
        ResetBatch(ComboSprite);
        Step();
        benchmark::ClobberMemory();
        if (!single) t = t == first ? last : t - 1;
    }
}

void MatchStepOnly() { MatchStep(); }
void SceneStepOnly() { SceneStep(); }

// The whole turn of the frame loop that the game runs, bar the pump: the
// game's own frame (the picture shown, the batches emptied, the mouse read,
// the scene, the batches handed over and drawn).
void FrameLoopTurn() { GameFrame(SceneStep); }

void BM_ClearingRecords_MatchStep(benchmark::State &s) {
    RunFrames<MatchStepOnly>(s, ClearingState, 80, 65);
}
void BM_ClearingRecords_SceneStep(benchmark::State &s) {
    RunFrames<SceneStepOnly>(s, ClearingState, 80, 65);
}
void BM_ClearingRecords_FrameLoop(benchmark::State &s) {
    RunFrames<FrameLoopTurn>(s, ClearingState, 80, 65);
}
void BM_FourBanners_MatchStep(benchmark::State &s) {
    RunFrames<MatchStepOnly>(s, BannersState, 64, 49);
}
void BM_FourBanners_SceneStep(benchmark::State &s) {
    RunFrames<SceneStepOnly>(s, BannersState, 64, 49);
}
void BM_FourBanners_FrameLoop(benchmark::State &s) {
    RunFrames<FrameLoopTurn>(s, BannersState, 64, 49);
}

// Argument 0 cycles through the frames; any other is the one timer value.
BENCHMARK(BM_ClearingRecords_MatchStep)->Arg(0)->DenseRange(65, 80);
BENCHMARK(BM_ClearingRecords_SceneStep)->Arg(0);
BENCHMARK(BM_ClearingRecords_FrameLoop)->Arg(0);
BENCHMARK(BM_FourBanners_MatchStep)->Arg(0)->DenseRange(49, 64);
BENCHMARK(BM_FourBanners_SceneStep)->Arg(0);
BENCHMARK(BM_FourBanners_FrameLoop)->Arg(0);

}  // namespace

BENCHMARK_MAIN();
