// web.h -- what the parts of the browser and Node builds share.
#pragma once

#include <cstdint>

// In a page: mixes one game frame of the effects and hands it to the page's
// audio output (nothing without one).
void A_PageFrame();

// In a page: shows a 640 x 480 RGBA picture on the canvas, of which rows
// y0 to y1 (not included) changed since the last one.
void PagePresent(const uint8_t *rgba, int y0, int y1);

// In a page the data arrives while the game runs: the title's files before
// its first frame, the rest behind them.  Whether a data file (a game path,
// either slash) is still on its way; never under Node.
bool PageFilePending(const char *gamePath);
// Waits, the page running meanwhile, until that file is in (or has failed).
void PageWaitFor(const char *gamePath);
// True once the frame loop has begun: the set-up is over.
bool PageFramesBegun();
// Fills in the pictures the set-up was given handles for while their files
// were on the way, those that have arrived (all of them with wait).
void PageFillPictures(bool wait);
