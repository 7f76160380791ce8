// scenes.h -- the front-end scenes, stepped once per frame by the frame loop.
//
// The files of scenes/:
//
//   scene.cpp    the scene controller: dispatch on Scene, the fade out of
//                the title, the match introduction
//   title.cpp    the title screen and its three-item menu
//   options.cpp  the two volume sliders and the back button
//
// Scenes build on app/ and match/; of the game, only app/shell.cpp (which
// runs SceneStep), app/trace_state.cpp (which reports SliderGrab) and
// app/places.cpp (which reads TITLE_LIVE for the title's places) include
// this header.
#pragma once

#include <cstdint>

// Scene controller, run once per frame (scene.cpp).
void SceneStep();
void TitleStep();      // title.cpp
void OptionsStep();    // options.cpp

// The title's timer once its menu is live: it climbs to this from entry and
// stays; the options screen hands the title back at it, menu shown at once.
constexpr int TITLE_LIVE = 52;

// Set while a slider follows the pointer, music then effects (options.cpp).
extern uint8_t SliderGrab[2];
