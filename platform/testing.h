// testing.h -- what tests may see of the platform: the quads submitted.
#pragma once

#include "platform.h"

#include <string>
#include <vector>

struct QuadRecord {
    int batch;            // 0 DrawQuadNow, 1.. batches in creation order
    std::string texture;  // path of the texture at submission ("" for null)
    QuadRect d, s;
    uint32_t argb;
    int kind;             // 0 plain, 1 rotated, 3 rotated about three axes
    int angle[3];         // rotated: angle[0]; three axes: x, y, z
};

// Quads submitted since the last clear (those within capacity only).
const std::vector<QuadRecord> &TestQuads();
void TestClearQuads();
// The trace calls gathered since the last clear, one JSON array each.
const std::vector<std::string> &TestCalls();
void TestClearCalls();

// The trace's float text made without std::to_chars (what libraries lacking
// it for float use); it must equal what to_chars writes.
std::string ShortestFloatText(float v);
// The mouse record the next frames read (GetMouseState), made as a frame
// makes it from the pointer, the buttons held (bit 1 left, 2 right, 4
// middle) and the wheel's running sum, after what the last one held.
// TestForgetMouse: no record and nothing held, as at the start.
void TestMouse(int32_t x, int32_t y, int32_t buttons, int32_t wheel);
void TestForgetMouse();
// Makes the renderer count as lost (a GL context gone) in frames first to
// last, so that BeginScene fails there; 1, 0 for never.
void TestLoseRenderer(long first, long last);
