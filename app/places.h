// places.h -- the places the player can click: the one table of their
// rectangles, which the hit tests and the drawing of the buttons both read,
// and the list of the places live now that the platform asks for each frame
// (ListClickPlaces, platform/platform.h).
//
// A place's rectangle is x, y, w, h in window pixels.  Which edges count as
// inside differs from place to place, as the game has always had it: a
// closed place holds its left and top edges and not x + w or y + h; an open
// one holds none of its four edges.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// Numbers of the places in the table, in the order the screens list them.
enum : int {
    PLACE_TITLE_ITEM = 0,      // three: play, options, quit
    PLACE_SLIDER = 3,          // two: music, effects (the grab area)
    PLACE_BACK = 5,            // the options' back button
    PLACE_HAND_CARD = 6,       // seven: the player's hand slots
    PLACE_SET = 13,            // the set button
    PLACE_MENU_BUTTON = 14,    // three: return to title, clear records, close
    PLACE_ANSWER = 17,         // four: yes, no of button 0, yes, no of button 1
    PLACE_COUNT = 21,
};

extern const ClickPlace Places[PLACE_COUNT];

// True when the pointer of this frame's mouse record is inside place p.
bool PointerOn(int p);
// The same for any point.
bool PointIn(int p, int x, int y);
// DestRect becomes the rectangle of place p.
void PlaceDest(int p);
