// quad.h -- a corner and a quad, as the batches gather them and every
// renderer draws them.
#pragma once

#include <cstdint>

struct Vertex {
    float x, y;        // picture pixels, origin top left
    float u, v;        // texture pixels, origin top left
    uint32_t argb;     // tint
};

struct Quad {
    Vertex v[4];       // top-left, top-right, bottom-left, bottom-right
};
