// soft_texture.h -- the software rasteriser's operations on textures and
// the picture, shared by the desktop's software renderer (render_soft.cpp)
// and the browser's (web_render.cpp), which differ in their present.
#pragma once

#include "render.h"

// The software renderer's table: the rasteriser's own operations, with
// the given present and shutdown.  Textures keep the texels in its format
// and their opaque blocks.
Renderer SoftRenderer(void (*present)(), void (*shutdown)());
