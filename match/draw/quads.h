// quads.h -- the one way the drawing pass hands a quad over: DestRect and
// SourceRect are filled first, then copied into a batch at depth 32767.
#pragma once

#include "app/shell.h"

inline void PutQuad(CSprite2D *batch, uint32_t colour) {
    AddQuad(batch, &DestRect, QUAD_DEPTH, &SourceRect, colour, 1);
}

// Turned in the screen plane about the centre of DestRect.
inline void PutQuadTurned(CSprite2D *batch, uint32_t colour, int angle) {
    AddQuadRotated(batch, &DestRect, QUAD_DEPTH, &SourceRect, colour, angle, 1);
}

// Turned about the vertical axis through the centre: a card turning over.
inline void PutQuadFlipped(CSprite2D *batch, uint32_t colour, int angle) {
    AddQuadRotated3(batch, &DestRect, QUAD_DEPTH, &SourceRect, colour, 0, angle, 0, 1);
}
