// pad_test.cpp -- the game in its real window, played with a gamepad: SDL's
// virtual joystick, plugged in while the title runs (no uinput device
// needed), pulled out and plugged in again mid-game.
//
//     velmora_pad_test --root DIR --scale 1
//
// The whole game and platform run as in velmora; a thread of this program
// plays the pad, as a hand would, against what the game's globals show:
// the d-pad and A through the title to the options, the d-pad held on the
// music slider (it repeats), the left stick down to the back button, A on
// it; the pad away and back; A into a match, Y opens the command menu and B
// closes it, A lays a card and B takes it back; the rules page turned and
// closed by A; Back tapped does nothing, Back held a second quits.  Exit 0 pass, 1 fail (with the step that
// failed); the game's own end is the pass.
#include "platform/internal.h"

#include "app/settings.h"
#include "app/shell.h"
#include "match/match_state.h"
#include "scenes/scenes.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

namespace {

using namespace std::chrono_literals;

SDL_Joystick *pad;
int padIndex = -1;

[[noreturn]] void Fail(const char *what) {
    std::fprintf(stderr, "pad_test: FAIL: %s (scene %d timer %d phase %d mode %d bgm %d)\n", what, Scene,
                 SceneTimer, MatchPhase, TurnMode, BgmVolume);
    std::fflush(stderr);
    std::_Exit(1);
}

// The game's globals, read while the game runs: one byte each, and only
// ever compared with the values a step waits for.
void WaitFor(const char *what, const std::function<bool()> &pred, std::chrono::seconds limit = 30s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) Fail(what);
        std::this_thread::sleep_for(5ms);
    }
}

void PlugIn() {
    SDL_VirtualJoystickDesc d{};
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    d.naxes = SDL_CONTROLLER_AXIS_MAX;
    d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    d.name = "velmora test pad";
    padIndex = SDL_JoystickAttachVirtualEx(&d);
    if (padIndex < 0) Fail("no virtual joystick");
    pad = SDL_JoystickOpen(padIndex);
    if (!pad) Fail("the virtual joystick does not open");
    // The game takes it up at its next pump.
    std::this_thread::sleep_for(300ms);
}

void PullOut() {
    SDL_JoystickClose(pad);
    pad = nullptr;
    SDL_JoystickDetachVirtual(padIndex);
    std::this_thread::sleep_for(300ms);
}

void Hold(SDL_GameControllerButton b, std::chrono::milliseconds ms) {
    SDL_JoystickSetVirtualButton(pad, b, 1);
    std::this_thread::sleep_for(ms);
    SDL_JoystickSetVirtualButton(pad, b, 0);
    std::this_thread::sleep_for(100ms);
}

void Press(SDL_GameControllerButton b) { Hold(b, 50ms); }

void Stick(SDL_GameControllerAxis a, Sint16 v) {
    SDL_JoystickSetVirtualAxis(pad, a, v);
    std::this_thread::sleep_for(80ms);
    SDL_JoystickSetVirtualAxis(pad, a, 0);
    std::this_thread::sleep_for(100ms);
}

bool TurnIdle() {
    if (Scene != SceneMatch || MatchPhase != PHASE_TURN || TurnMode != TURN_CHOOSE || SceneTimer > 0) return false;
    for (int i = 0; i < HAND_SIZE; ++i)
        if (Hands[0][i] == CARD_NONE) return false;
    return true;
}

void Play() {
    WaitFor("SDL's game controllers started", [] { return SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0; });
    WaitFor("the title's menu live", [] { return Scene == SceneTitle && SceneTimer >= TITLE_LIVE; });
    PlugIn();

    Press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    Press(SDL_CONTROLLER_BUTTON_A);
    WaitFor("the options by the d-pad and A", [] { return Scene == SceneOptions && SceneTimer == 16; });

    // Held, the d-pad repeats: 5 a step.
    Hold(SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1200ms);
    WaitFor("the slider let go", [] { return SliderGrab[0] == 0; });
    if (BgmVolume > 85 || BgmVolume % 5 != 0) Fail("the held d-pad did not repeat by 5s");

    Stick(SDL_CONTROLLER_AXIS_LEFTY, 32767);
    Stick(SDL_CONTROLLER_AXIS_LEFTY, 32767);
    Press(SDL_CONTROLLER_BUTTON_A);
    WaitFor("the title again by the stick and A", [] { return Scene == SceneTitle && SceneTimer >= TITLE_LIVE; });

    // Away and back again: the game runs on, and takes it up once more.
    PullOut();
    const int8_t t = SceneTimer;
    std::this_thread::sleep_for(200ms);
    if (Scene != SceneTitle || SceneTimer != t) Fail("the game changed without a pad");
    PlugIn();

    Press(SDL_CONTROLLER_BUTTON_A);
    WaitFor("the hand dealt", TurnIdle, 60s);
    Press(SDL_CONTROLLER_BUTTON_Y);
    WaitFor("the command menu open by Y", [] { return TurnMode == TURN_MENU && SceneTimer <= 0; });
    Press(SDL_CONTROLLER_BUTTON_B);
    WaitFor("the menu closed by B", TurnIdle);
    Press(SDL_CONTROLLER_BUTTON_A);
    WaitFor("a card laid by A", [] { return Rows[0][0] == 1 && SceneTimer <= 0; });
    Press(SDL_CONTROLLER_BUTTON_B);
    WaitFor("the card taken back by B", [] { return TurnIdle() && Rows[0][0] == 0; });

    // The rules page (F1, as the keyboard gives it) holds the game; the
    // pad's A turns it and closes it on its last screen.
    SDL_Event f1{};
    f1.type = SDL_KEYDOWN;
    f1.key.keysym.sym = SDLK_F1;
    f1.key.state = SDL_PRESSED;
    SDL_PushEvent(&f1);
    std::this_thread::sleep_for(500ms);
    const long held = g_frame;
    Press(SDL_CONTROLLER_BUTTON_A);
    std::this_thread::sleep_for(300ms);
    if (g_frame != held) Fail("frames ran with the rules page up, or A closed it on its first screen");
    Press(SDL_CONTROLLER_BUTTON_A);
    WaitFor("the game going on once A closed the page", [held] { return g_frame > held + 10; });
    if (Rows[0][0] != 0) Fail("the pad's A on the page reached the game");

    Hold(SDL_CONTROLLER_BUTTON_BACK, 300ms);
    std::this_thread::sleep_for(500ms);
    Hold(SDL_CONTROLLER_BUTTON_BACK, 1500ms);
    std::this_thread::sleep_for(5s);
    Fail("still running after Back was held for a second");
}

// Started with the program; the game's own main runs the window.
const bool started = [] {
    std::thread(Play).detach();
    return true;
}();

}  // namespace
