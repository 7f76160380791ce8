// web.h -- what the parts of the browser and Node builds share.
#pragma once

#include <cstdint>

// In a page: mixes one game frame of the effects and hands it to the page's
// audio output (nothing without one).
void A_PageFrame();

// In a page: shows a 640 x 480 RGBA picture on the canvas.
void PagePresent(const uint8_t *rgba);
