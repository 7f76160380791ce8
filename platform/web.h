// web.h -- what the parts of the browser and Node builds share.
#pragma once

// In a page: mixes one game frame of the effects and hands it to the page's
// audio output (nothing without one).
void A_PageFrame();
