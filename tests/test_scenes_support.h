// test_scenes_support.h -- what the scene tests share: a fixture that puts
// the front end in a known state, one-frame steps, and readers for the quads
// and calls of a frame.
#pragma once

#include "game_run.h"
#include "reset_game.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace scenes_test {

// A call as the trace writes it, read with the tests' JSON reader: its name,
// then its arguments.
struct Call {
    std::string name;
    json::Value v;   // the whole call, the name first
    const json::Value &Arg(size_t i) const { return v[i + 1]; }
    double Num(size_t i) const { return Arg(i).n; }
};

inline Call ParseCall(const std::string &text) {
    Call c;
    c.v = json::Parse(text);
    c.name = c.v[0].s;
    return c;
}

inline std::vector<Call> Calls() {
    std::vector<Call> out;
    for (const std::string &s : TestCalls()) out.push_back(ParseCall(s));
    return out;
}

inline std::vector<Call> CallsNamed(const std::string &name) {
    std::vector<Call> out;
    for (const Call &c : Calls())
        if (c.name == name) out.push_back(c);
    return out;
}

inline bool Same(const QuadRect &r, float x, float y, float w, float h) {
    return r.x == x && r.y == y && r.w == w && r.h == h;
}

inline uint32_t AlphaOf(const QuadRecord &q) { return q.argb >> 24; }

class SceneTest : public ::testing::Test {
public:
    static int tableBatch;   // batch number of TableSprite as the platform counts it

    void SetUp() override {
        ResetGame();
        if (tableBatch == 0) {
            // Learn TableSprite's number from one probe quad.
            SetRects(0, 0, 1, 1, 0, 0, 1, 1);
            AddQuad(TableSprite, &DestRect, QUAD_DEPTH, &SourceRect, OPAQUE, 1);
            tableBatch = TestQuads().at(0).batch;
            ResetGame();
        }
    }

    // One frame of the scene controller; the quads and calls of the frame
    // before are dropped first.  The batches are reset as the frame loop
    // does, so capacity never runs out.
    void Step() {
        TestClearQuads();
        TestClearCalls();
        ResetBatch(TableSprite);
        ResetBatch(ComboSprite);
        SceneStep();
    }

    // Frames without keeping what they drew or called.
    void Frames(int frames) {
        for (int i = 0; i < frames; ++i) Step();
    }

    // The pointer at (x, y) with the left button in the given state.
    static void Mouse(int x, int y, int left = BUTTON_UP) {
        MouseState = MouseData{};
        MouseState.x = x;
        MouseState.y = y;
        MouseState.left = left;
        MouseState.down[0] = (left == BUTTON_PRESSED || left == BUTTON_HELD) ? 1 : 0;
    }

    // Every quad of the frame went to TableSprite at full depth (checked
    // for all but the immediate back panel).
    static void ExpectTableQuads(const std::vector<QuadRecord> &qs) {
        for (const QuadRecord &q : qs) {
            if (q.batch == 0) continue;
            EXPECT_EQ(q.batch, tableBatch);
            EXPECT_EQ(q.kind, 0);
            EXPECT_EQ(q.argb & 0x00FFFFFFu, 0x00FFFFFFu);
        }
    }
};

inline int SceneTest::tableBatch = 0;

}  // namespace scenes_test
