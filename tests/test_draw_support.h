// test_draw_support.h -- what the drawing tests share: the two batches with
// their numbers as the platform counts them, one pass or one match step with
// its quads and calls, and finders for the quads of a frame.
#pragma once

#include "app/random.h"
#include "game_run.h"
#include "reset_game.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace draw_test {

using Quads = std::vector<QuadRecord>;

inline bool Is(const QuadRect &r, float x, float y, float w, float h) {
    return r.x == x && r.y == y && r.w == w && r.h == h;
}

inline int AlphaOf(const QuadRecord &q) { return static_cast<int>(q.argb >> 24); }

// The quads whose destination starts at (x, y), in submission order.
inline Quads At(const Quads &qs, float x, float y) {
    Quads out;
    for (const QuadRecord &q : qs)
        if (q.d.x == x && q.d.y == y) out.push_back(q);
    return out;
}

inline Quads InBatch(const Quads &qs, int batch) {
    Quads out;
    for (const QuadRecord &q : qs)
        if (q.batch == batch) out.push_back(q);
    return out;
}

// The numbers of the trace calls with the given name, last argument each:
// ["bgm_volume",-1,50] gives 50.
inline std::vector<double> CallValues(const std::vector<std::string> &calls, const std::string &name) {
    std::vector<double> out;
    for (const std::string &text : calls) {
        const json::Value c = json::Parse(text);
        if (c[0].s == name) out.push_back(c.size() > 1 ? c[c.size() - 1].n : 0.0);
    }
    return out;
}

// Index of the first call with the given name, or -1.
inline int CallIndex(const std::vector<std::string> &calls, const std::string &name) {
    for (size_t i = 0; i < calls.size(); ++i)
        if (json::Parse(calls[i])[0].s == name) return static_cast<int>(i);
    return -1;
}

class DrawTest : public ::testing::Test {
protected:
    static inline int tableBatch = 0, comboBatch = 0;

    void SetUp() override {
        ResetGame();
        if (tableBatch == 0) {
            // Other parts of the program may have made batches first:
            // learn the numbers from one probe quad each.
            SetRects(0, 0, 1, 1, 0, 0, 1, 1);
            AddQuad(TableSprite, &DestRect, QUAD_DEPTH, &SourceRect, OPAQUE, 1);
            AddQuad(ComboSprite, &DestRect, QUAD_DEPTH, &SourceRect, OPAQUE, 1);
            tableBatch = TestQuads().at(0).batch;
            comboBatch = TestQuads().at(1).batch;
            ResetGame();
        }
        SeVolume = 0;       // no sound loads
        BgmVolume = 0;
        MouseState.x = MouseState.y = -100;   // away from every button
        Scene = SceneMatch;
    }

    static void NewFrame() {
        TestClearQuads();
        TestClearCalls();
        ResetBatch(TableSprite);
        ResetBatch(ComboSprite);
    }

    // One drawing pass over the state as it is.
    Quads Draw() {
        NewFrame();
        DrawTable();
        calls = TestCalls();
        return TestQuads();
    }

    // One frame of the match: the phase logic, then the pass.
    Quads Step() {
        NewFrame();
        MatchStep();
        calls = TestCalls();
        return TestQuads();
    }

    // Rows of card codes as they stand from phase 2 on.
    static void DealtRows() {
        const int8_t player[ROW_SIZE] = {1, 14, 27, 40, 53};
        const int8_t computer[ROW_SIZE] = {2, 15, 28, 41, 54};
        for (int j = 0; j < ROW_SIZE; ++j) {
            Rows[0][j] = player[j];
            Rows[1][j] = computer[j];
        }
    }

    static void FullHands() {
        for (int k = 0; k < HAND_SIZE; ++k) {
            Hands[0][k] = static_cast<int8_t>(k + 1);
            Hands[1][k] = static_cast<int8_t>(k + 20);
        }
    }

    std::vector<std::string> calls;   // of the last frame
};

}  // namespace draw_test
