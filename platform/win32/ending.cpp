// ending.cpp -- a run ended from outside, on Windows: Ctrl+C or Ctrl+Break
// in the console, the console closed, the user logging off or the system
// shutting down, and a display that went away.
//
// Ctrl+C and Ctrl+Break end the game as the close box does (which comes as
// WM_CLOSE, a quit event): the frames left run, the shutdown saves the
// records, the status is 0.  Closing the console, logging off and shutting
// down leave the process 5 s: the same ending is asked for, and a game that
// has not ended within 3 s has its records saved in the handler itself, as
// for a lost display, and leaves.  WM_ENDSESSION, which the window gets at
// log-off, saves them at once on the game's own thread: Windows ends the
// process as soon as the message is handled.  An end
// asked for before the records were read writes nothing: defaults must
// never replace real records.  A second Ctrl+C within 2 s of the first is
// the same request again and is ignored; a later one ends the run at once.
#include "demo.h"
#include "sys.h"
#include "internal.h"
#include "trace.h"

#include <SDL.h>

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cwchar>

static std::atomic<int> endAsked;      // the console event that asked for the end, + 1
static std::atomic<bool> recordsRead;
static std::atomic<bool> ending;
static std::atomic<int64_t> firstAsked;   // HostNowNs() when the first came
static constexpr int64_t REPEAT_NS = 2000000000LL;

static void WriteStderr(const char *text) {
    std::fputs(text, stderr);
    std::fflush(stderr);
}

// Saves what must be saved and leaves at once.
[[noreturn]] static void EndNow(const char *why, int status) {
    if (ending.exchange(true)) ExitProcess(static_cast<UINT>(status));
    if (recordsRead) SessionEndCallback();
    TraceAbandon();
    AbandonRecording(false);
    std::fprintf(stderr, "velmora: %s; %s\n", why, recordsRead ? "the records are saved" : "nothing written");
    std::fflush(stderr);
    ExitProcess(static_cast<UINT>(status));
}

static BOOL WINAPI OnConsoleEvent(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        if (recordsRead && endAsked && HostNowNs() - firstAsked < REPEAT_NS) return TRUE;
        if (!recordsRead || endAsked) {
            WriteStderr(recordsRead ? "velmora: ended at once by a second signal\n"
                                    : "velmora: ended by a signal before the records were read; nothing written\n");
            ExitProcess(130);
        }
        firstAsked = HostNowNs();
        endAsked = static_cast<int>(event) + 1;
        {
            SDL_Event e{};
            e.type = SDL_QUIT;
            SDL_PushEvent(&e);
        }
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        // Windows ends the process 5 s after this came (the handler's
        // return ends it at once): the game's own ending is asked for and
        // given 3 s; a game that has not ended by then saves here.
        if (recordsRead && !endAsked) {
            firstAsked = HostNowNs();
            endAsked = static_cast<int>(event) + 1;
            SDL_Event e{};
            e.type = SDL_QUIT;
            SDL_PushEvent(&e);
            for (int i = 0; i < 30; ++i) Sleep(100);
        }
        EndNow(event == CTRL_CLOSE_EVENT ? "the console was closed" : "the session is ending", 0);
    default:
        return FALSE;
    }
}

// WM_ENDSESSION is sent, not posted: it goes straight to the window
// procedure, never through the message loop where SDL's message hook sits.
// So the game's window gets a procedure of ours in front of SDL's, put
// there from the hook when the window's first posted message comes.
static WNDPROC sdlProcedure;
static HWND ownWindow;

static LRESULT CALLBACK OnSentMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ENDSESSION && wParam) EndNow("the session is ending", 0);
    return CallWindowProcW(sdlProcedure, window, message, wParam, lParam);
}

static void SDLCALL OnWindowMessage(void *, void *hwnd, unsigned int, Uint64, Sint64) {
    HWND window = static_cast<HWND>(hwnd);
    if (!window || window == ownWindow || GetParent(window) || GetAncestor(window, GA_ROOT) != window) return;
    wchar_t name[16] = {};
    // SDL's own windows are of its class; its helper window is not.
    if (!GetClassNameW(window, name, 16) || wcscmp(name, L"SDL_app") != 0) return;
    const auto procedure = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC));
    if (procedure != OnSentMessage) {
        sdlProcedure = procedure;
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(OnSentMessage));
    }
    ownWindow = window;
}

void InstallEndHandlers() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
    SDL_SetWindowsMessageHook(OnWindowMessage, nullptr);
}

void NoteRecordsRead() { recordsRead = true; }

bool EndSignalled() { return endAsked != 0; }

// The handler posts the quit event itself (it runs on a thread of its own).
void StartEndWatcher() {}

[[noreturn]] void EndOnLostDisplay() { EndNow("the connection to the display was lost", 1); }
