// input.h -- the mouse as the game sees it: one copy of the record a frame.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// Copied once per frame, before the scene controller runs.
extern MouseData MouseState;

// The wheel sum of the frame before; the wheel is only ever compared with it.
extern int32_t PrevWheel;
