// draw.h -- what every drawing step shares: the textures and the two sprite
// batches made at set-up, the two scratch rectangles, and the helpers that
// fill them and hand a quad to a batch.
#pragma once

#include <cstdint>

#include "platform/platform.h"

extern CTexture *BackTexture;     // the table background, drawn at once
extern CTexture *SheetTexture;    // the title sheet, or the card sheet in a match
extern CTexture *ComboTexture;
extern CSprite2D *TableSprite;    // draws from SheetTexture
extern CSprite2D *ComboSprite;    // draws from ComboTexture, over TableSprite
extern QuadRect DestRect;
extern QuadRect SourceRect;

constexpr float QUAD_DEPTH = 32767.0f;
constexpr uint32_t OPAQUE = 0xFFFFFFFFu;

// Colour of alpha a: only the low eight bits count.
inline uint32_t Alpha(int32_t a) {
    return 0x00FFFFFFu | (static_cast<uint32_t>(a & 0xFF) << 24);
}

// Fills DestRect and SourceRect, each from signed integers.
inline void SetRects(int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh) {
    DestRect = {static_cast<float>(dx), static_cast<float>(dy),
                static_cast<float>(dw), static_cast<float>(dh)};
    SourceRect = {static_cast<float>(sx), static_cast<float>(sy),
                  static_cast<float>(sw), static_cast<float>(sh)};
}

// Hands the quad in DestRect and SourceRect to a batch (copied at once).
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
