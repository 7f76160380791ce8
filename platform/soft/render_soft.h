// render_soft.h -- the desktop's software renderer: raster.cpp draws, and
// SDL's window surface shows the picture; headless it needs no window.
#pragma once

#include "render.h"
#include "soft/raster.h"

#include <vector>

// Starts it (windowed: on the window made by the window module); its
// table, or null when it cannot start.
const Renderer *SWR_Start(bool windowed);
// Its own present and shutdown, in its table beside the rasteriser's
// operations (soft_texture.h).
void SWR_Present();
void SWR_Shutdown();

// A rectangle of window pixels, relative to the picture's place.
struct WindowPart {
    int x, y, w, h;
};
// Brings a w x h window rectangle at dst (pitch in bytes) that shows shown
// (the last picture, RS_WIDTH x RS_HEIGHT) scaled the same way up to the
// picture now: only the window pixels the changed tiles can reach are
// written, parts gets them, and shown becomes the picture.
void SWR_ScaleChanged(std::vector<uint32_t> &shown, uint32_t *dst, int pitch, int w, int h, RsFilter filter,
                      std::vector<WindowPart> &parts);
