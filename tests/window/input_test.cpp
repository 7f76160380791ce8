// input_test.cpp -- the window's events as the game sees them: buttons
// held between two samples, the wheel sum, key codes, the close box.
//
// Runs on SDL's offscreen driver (no display needed): events are pushed
// into SDL's queue as the system would deliver them, then W_Events and
// W_Sample turn them into what one frame sees.  One process, tests in
// order: the last one leaves the window closing for good.
#include "platform/demo.h"
#include "platform/internal.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

class WindowInput : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(W_Open("input test", 640, 480, true)); }
    static void TearDownTestSuite() { W_Close(); }

    static void Button(Uint32 type, Uint8 button) {
        SDL_Event e{};
        e.type = type;
        e.button.button = button;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&e);
    }
    static void Window(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        SDL_PushEvent(&e);
    }
    static void Key(SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        e.key.state = SDL_PRESSED;
        SDL_PushEvent(&e);
    }
    static void Wheel(int y, Uint32 direction) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = y;
        e.wheel.direction = direction;
        SDL_PushEvent(&e);
    }

    // One frame's worth: the events of the gap, then the sample.
    static LiveInput Frame(bool *closed = nullptr) {
        bool c = false;
        W_Events(&c);
        if (closed) *closed = c;
        LiveInput in;
        W_Sample(&in);
        return in;
    }
};

// Each case: the events of the gap before each frame ('D' left down, 'U'
// left up, 'R'/'r' right down/up, 'M'/'m' middle down/up) and the held
// bits that frame must show.
struct ButtonCase {
    const char *name;
    std::vector<std::pair<std::string, int>> frames;
};

TEST_F(WindowInput, ButtonsHeldPerFrame) {
    const ButtonCase cases[] = {
        {"a click between two frames is held for one", {{"DU", 1}, {"", 0}}},
        {"held across frames until let go", {{"D", 1}, {"", 1}, {"", 1}, {"U", 0}}},
        {"let go and pressed again: released, then held", {{"D", 1}, {"UD", 0}, {"", 1}, {"U", 0}}},
        {"let go, pressed and let go: released, held, up", {{"D", 1}, {"UDU", 0}, {"", 1}, {"", 0}}},
        {"right and middle have bits of their own", {{"R", 2}, {"M", 6}, {"rD", 5}, {"mU", 0}}},
        {"a click of the right while the left is held", {{"D", 1}, {"Rr", 3}, {"", 1}, {"U", 0}}},
    };
    for (const ButtonCase &c : cases) {
        Frame();   // a quiet frame between cases
        int n = 0;
        for (const auto &[events, held] : c.frames) {
            for (char ch : events) {
                switch (ch) {
                case 'D': Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT); break;
                case 'U': Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT); break;
                case 'R': Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT); break;
                case 'r': Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT); break;
                case 'M': Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE); break;
                case 'm': Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE); break;
                }
            }
            EXPECT_EQ(Frame().buttons, held) << c.name << ", frame " << n;
            ++n;
        }
        EXPECT_EQ(Frame().buttons, 0) << c.name << ": nothing left held";
    }
}

TEST_F(WindowInput, WheelIsARunningSumOf120ANotch) {
    const int start = Frame().wheel;
    Wheel(1, SDL_MOUSEWHEEL_NORMAL);
    Wheel(1, SDL_MOUSEWHEEL_NORMAL);
    EXPECT_EQ(Frame().wheel - start, 240);
    Wheel(-1, SDL_MOUSEWHEEL_NORMAL);
    EXPECT_EQ(Frame().wheel - start, 120);
    // A "natural" scrolling setting reports forward as negative, flipped.
    Wheel(-1, SDL_MOUSEWHEEL_FLIPPED);
    EXPECT_EQ(Frame().wheel - start, 240);
    EXPECT_EQ(Frame().wheel - start, 240) << "the sum is kept, not reset";
}

// Keys reach the game as the codes of a Windows key-down; the recorder
// (--record) writes each one delivered, so the demo shows what was sent.
TEST_F(WindowInput, KeysArriveAsVirtualKeyCodes) {
    const std::string file = ::testing::TempDir() + "velmora_input_keys.dem";
    g_opt.record = file;
    struct {
        SDL_Keycode sym;
        Uint16 mod;
        int code;   // -1: not delivered
    } keys[] = {
        {SDLK_ESCAPE, 0, 27}, {SDLK_a, 0, 'A'}, {SDLK_z, 0, 'Z'}, {SDLK_5, 0, '5'},
        {SDLK_RETURN, 0, 13}, {SDLK_SPACE, 0, 32}, {SDLK_LEFT, 0, 0x25}, {SDLK_DOWN, 0, 0x28},
        {SDLK_F1, 0, 0x70}, {SDLK_F12, 0, 0x7B}, {SDLK_a, KMOD_LSHIFT, 'A'},
        {SDLK_MENU, 0, -1},                  // no such code
        // The window's own keys (fullscreen): never the game's.
        {SDLK_F11, 0, -1}, {SDLK_F11, KMOD_LCTRL, -1},
        {SDLK_RETURN, KMOD_LALT, -1}, {SDLK_KP_ENTER, KMOD_RALT, -1},
        // Alt and what is pressed with it are system keys.
        {SDLK_LALT, 0, -1}, {SDLK_RALT, KMOD_RALT, -1}, {SDLK_ESCAPE, KMOD_LALT, -1},
        {SDLK_RETURN, KMOD_LCTRL, 13},
    };
    for (const auto &k : keys) Key(k.sym, k.mod);
    Frame();
    g_opt.record.clear();
    ASSERT_TRUE(WriteRecording(file, 0));
    std::ifstream in(file);
    std::vector<int> got;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        long frame;
        std::string word;
        int code;
        if (ls >> frame >> word >> code && word == "key") got.push_back(code);
    }
    std::vector<int> want;
    for (const auto &k : keys)
        if (k.code >= 0) want.push_back(k.code);
    EXPECT_EQ(got, want);
    std::remove(file.c_str());
}

// The close box and a quit request close the window.  Regaining the focus
// before the events are handled leaves nothing to wait for; losing it and
// then a close ends the wait, and from then on the window never holds the
// game again, so the frames left before the end run.  (Last: the window
// stays closing.)
TEST_F(WindowInput, CloseEndsEveryWaitForGood) {
    Window(SDL_WINDOWEVENT_FOCUS_GAINED);
    Window(SDL_WINDOWEVENT_FOCUS_LOST);
    Window(SDL_WINDOWEVENT_FOCUS_GAINED);
    bool closed = true;
    Frame(&closed);
    EXPECT_FALSE(closed);

    Window(SDL_WINDOWEVENT_FOCUS_LOST);
    Window(SDL_WINDOWEVENT_CLOSE);
    Frame(&closed);
    EXPECT_TRUE(closed) << "the close box";
    for (int i = 0; i < 3; ++i) {
        Frame(&closed);   // would wait for ever if the window still held the game
        EXPECT_FALSE(closed);
    }
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    Frame(&closed);
    EXPECT_TRUE(closed) << "a quit request (a signal, the session ending)";
}

}  // namespace
