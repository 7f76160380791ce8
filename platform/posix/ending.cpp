// ending.cpp -- a run ended from outside: SIGTERM, SIGINT and SIGHUP, and a
// display connection that went away.
//
// A signal ends the game as the close box does: the frames left run, the
// shutdown saves the records, the status is 0.  The window may be waiting
// for events while it is inactive, so a small thread woken by the handler
// posts a quit event to wake it.  A signal that comes before the records
// were read ends the run at once and writes nothing: defaults must never
// replace real records.  A second signal while the first is being handled
// ends it at once too, so that nothing can hold the game.
//
// A lost display cannot be drawn to again; the records are saved through
// the game's SessionEndCallback and the process leaves at once, without
// running destructors or waiting on any thread.
#include "demo.h"
#include "internal.h"
#include "trace.h"

#include <SDL.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <thread>

static volatile sig_atomic_t endSignal;     // the signal that asked for the end
static volatile sig_atomic_t recordsRead;   // the records have been loaded
static int wakePipe[2] = {-1, -1};

static void WriteStderr(const char *text) {
    size_t n = 0;
    while (text[n]) ++n;
    while (n > 0) {
        const ssize_t w = write(STDERR_FILENO, text, n);
        if (w <= 0) break;
        text += w;
        n -= static_cast<size_t>(w);
    }
}

static void OnEndSignal(int sig) {
    if (!recordsRead || endSignal) {
        WriteStderr(recordsRead ? "velmora: ended at once by a second signal\n"
                                : "velmora: ended by a signal before the records were read; nothing written\n");
        _exit(128 + sig);
    }
    endSignal = sig;
    if (wakePipe[1] >= 0) {
        const char c = 1;
        (void)!write(wakePipe[1], &c, 1);
    }
}

void InstallEndHandlers() {
    // SDL would put in handlers of its own for SIGINT and SIGTERM.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction sa {};
    sa.sa_handler = OnEndSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;   // no SA_RESTART: a wait is cut short
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &sa, nullptr);
}

void NoteRecordsRead() { recordsRead = 1; }

bool EndSignalled() { return endSignal != 0; }

// Wakes a window that waits for events once a signal has come.
void StartEndWatcher() {
    static bool started;
    if (started || pipe2(wakePipe, O_CLOEXEC) != 0) return;
    started = true;
    const int fd = wakePipe[0];
    // Detached, and blocked in read: it never holds up the end of the run.
    std::thread([fd] {
        char c;
        while (read(fd, &c, 1) < 0 && errno == EINTR) {
        }
        SDL_Event e{};
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
    }).detach();
}

[[noreturn]] void EndOnLostDisplay() {
    static std::atomic<bool> ending;
    if (ending.exchange(true)) _exit(1);
    if (recordsRead) SessionEndCallback();
    // What the trace and recording hold so far stays as FILE.partial.
    TraceAbandon();
    AbandonRecording(false);
    std::fprintf(stderr, "velmora: the connection to the display was lost; %s\n",
                 recordsRead ? "the records are saved" : "nothing written");
    std::fflush(stderr);
    _exit(1);
}
