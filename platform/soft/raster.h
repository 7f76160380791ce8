// raster.h -- the software rasteriser: quads into a 640 x 480 picture.
//
// Plain C++ with no SDL, GL or system headers, so that it builds for any
// target (the desktop renderer, the browser build) and can be tested alone.
//
// It draws what the GL renderer's shader draws:
//   - colour = texel x tint, channel by channel (the tint is the quad's
//     ARGB word);
//   - with the alpha test on, a pixel whose alpha after tinting rounds to
//     8 or less (of 255) is dropped;
//   - with blending on, colour = source x source alpha + destination x
//     (1 - source alpha), alpha = source alpha + destination alpha x
//     (1 - source alpha); with it off the pixel is replaced;
//   - bilinear sampling clamped at the picture's edges; texture
//     coordinates in picture pixels;
//   - a quad without a picture shows its tint alone;
//   - each quad is two triangles, top-left/top-right/bottom-left and
//     top-right/bottom-right/bottom-left, neither culled; a pixel belongs to
//     a triangle when its centre lies inside, and a centre exactly on an
//     edge shared by two triangles is drawn once.
//
// The picture: RS_WIDTH x RS_HEIGHT 32-bit words, row 0 at the top, no
// padding between rows; each word is 0xAARRGGBB (on a little-endian machine
// the bytes in memory are B, G, R, A: SDL's ARGB8888).  RS_CopyRGBA gives
// the bytes R, G, B, A instead (a canvas's ImageData, a PNG encoder).
#pragma once

#include "../quad.h"

#include <cstdint>

constexpr int RS_WIDTH = 640;
constexpr int RS_HEIGHT = 480;

// The corners and quads every renderer draws (quad.h).
using RsVertex = Vertex;
using RsQuad = Quad;

// A picture to sample: width x height texels in the picture's own format
// (0xAARRGGBB words), row 0 at the top, rows packed.  The rasteriser reads
// it while drawing and keeps no pointer to it afterwards.
struct RsTexture {
    const uint32_t *texels;
    int width, height;
    // Optional: which blocks of texels are wholly opaque (RS_FindOpaque's
    // bits for these texels), so that copies of them need not look.
    const uint64_t *opaque = nullptr;
};

// Each row's blocks of RS_OPAQUE_BLOCK texels (whole blocks only, from the
// row's start), one bit each, set where every texel has alpha 255: bit b
// of word b / 64 of the row's RS_OpaqueWords(width) words.
constexpr int RS_OPAQUE_BLOCK = 16;
int RS_OpaqueWords(int width);
void RS_FindOpaque(const uint32_t *texels, int width, int height, uint64_t *out);

// R, G, B, A bytes (a decoded PNG) to 0xAARRGGBB words, count texels.
void RS_FromRGBA(const uint8_t *rgba, long count, uint32_t *out);

// The picture being drawn (RS_WIDTH * RS_HEIGHT words).  A clear is only
// noted, and filled in as it is drawn over or read: ask for the pointer
// again after RS_Clear before reading or writing through it.
uint32_t *RS_Pixels();
void RS_Clear(uint32_t argb);
void RS_SetState(bool alphaTest, bool blend);
// Draws quads sampling tex (null, or one without pixels: the tint alone).
void RS_DrawQuads(const RsTexture *tex, const RsQuad *quads, int count);
// The picture as R, G, B, A bytes, top row first (RS_WIDTH * RS_HEIGHT * 4).
void RS_CopyRGBA(uint8_t *out);

// How the picture is scaled into the window (scale.cpp): the picture pixel
// under each window pixel's centre (whole scales); sharp, each picture pixel
// a flat block of its colour and only the window row or column where two
// of them meet mixing them by how much of it each covers; or bilinear.
enum RsFilter { RS_NEAREST, RS_SHARP, RS_BILINEAR };

// Scales the picture into a w x h rectangle of a 32-bit 0xAARRGGBB
// destination (pitch in bytes) whose top-left pixel is dst, alpha opaque.
// The caller clears what lies around.
void RS_Scale(uint32_t *dst, int pitch, int w, int h, RsFilter filter);
// The same, but only the window pixels of the part px, py, pw x ph of that
// rectangle are written: what a whole RS_Scale would write there.
void RS_ScalePart(uint32_t *dst, int pitch, int w, int h, RsFilter filter, int px, int py, int pw, int ph);

// For tests: false draws every quad through the general path, so the fast
// paths can be checked against it.
void RS_SetFastPaths(bool on);
// For tests: false works every sample out one pixel at a time, without
// the SIMD code, so the two can be checked against each other.
void RS_SetVectors(bool on);
// For tests: false keeps the SIMD code to four pixels at a time even where
// the machine could take eight.
void RS_SetWideVectors(bool on);
