// shell.h -- the application shell: the three callbacks and the frame loop
// (shell.cpp), and the scene state every part of the game shares.
//
// The files of app/, each with its header:
//
//   shell.cpp        the callbacks, set-up, the frame loop, shutdown; the
//                    globals of draw.h, input.h and this header
//   draw.h           textures, sprite batches, quad rectangles and helpers
//   input.h          the mouse record of the frame
//   sound.h/.cpp     the sound cues, hover sounds and the music rules
//   settings.h,      user.dat: the volumes and the all-time records
//     userdat.cpp
//   random.h/.cpp    the one pseudo-random sequence
//   trace_state.cpp  the game's state as every trace line shows it
//   places.h/.cpp    the places the player can click, and those live now
//
// The headers of app/ include nothing of scenes/ or match/: the scenes and
// the match build on them.  Only shell.cpp, which runs the scene controller,
// and trace_state.cpp and places.cpp, which report the whole game, look the
// other way.
#pragma once

#include <cstdint>

extern int8_t Scene;
// The frame counter of the current scene; the match uses it as the timer of
// its phases (match/timers.h).
extern int8_t SceneTimer;

// Scene numbers (scenes/scenes.h runs them).
enum : int8_t {
    SceneTitle = 0,
    SceneStartMatch = 1,
    SceneMatchIntro = 2,
    SceneMatch = 3,
    SceneQuit = 5,
    SceneOptions = 6,
};

// One frame of the game after the pump, in the order the frame loop runs
// it: the last picture shown, the screen cleared and the batches emptied;
// then, unless the renderer cannot draw now (the frame is skipped, false),
// the mouse read, step (the frame loop's is SceneStep; the tests' and
// benchmarks' may be the match's MatchStep alone), the batches handed over
// and drawn, and the scene ended.
bool GameFrame(void (*step)());
