// ending.cpp -- a run ended from outside: SIGTERM, SIGINT and SIGHUP, and a
// display connection that went away.
//
// A signal ends the game as the close box does: the frames left run, the
// shutdown saves the records, the status is 0.  The window may be waiting
// for events while it is inactive, so a small thread woken by the handler
// posts a quit event to wake it.  A signal that comes before the records
// were read ends the run at once and writes nothing: defaults must never
// replace real records.  A second signal within 2 s of the first is the
// same request sent again (timeout signals the child and its group, a
// desktop's log-out sends SIGTERM and SIGHUP) and is ignored; a later one
// ends the run at once, so that nothing can hold the game.  Once the ending
// has begun the window no longer waits on the display (see EndSignalled),
// so the records are saved within those 2 s whatever the display does.
//
// A closed pipe (a trace read by "head", a FIFO whose reader went away) is
// a failed write of that output, said in one line, never an end: SIGPIPE is
// ignored.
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
#include <chrono>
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

static volatile sig_atomic_t firstSecond;   // CLOCK_MONOTONIC when the first came
static volatile sig_atomic_t firstNano;
static constexpr long long REPEAT_NS = 2000000000LL;
static constexpr int CUT_AFTER_MS = 1000;   // the records saved within 2 s of the signal

static void OnEndSignal(int sig) {
    const int saved = errno;
    if (recordsRead && endSignal) {
        const long long first = static_cast<long long>(firstSecond) * 1000000000LL + firstNano;
        if (HostNowNs() - first < REPEAT_NS) {   // clock_gettime: async-signal-safe
            errno = saved;
            return;   // the same request again: the ending is already on its way
        }
    }
    if (!recordsRead || endSignal) {
        WriteStderr(recordsRead ? "velmora: ended at once by a second signal\n"
                                : "velmora: ended by a signal before the records were read; nothing written\n");
        _exit(128 + sig);
    }
    const long long now = HostNowNs();
    firstSecond = static_cast<sig_atomic_t>(now / 1000000000LL);
    firstNano = static_cast<sig_atomic_t>(now % 1000000000LL);
    endSignal = sig;
    if (wakePipe[1] >= 0) {
        const char c = 1;
        (void)!write(wakePipe[1], &c, 1);
    }
    errno = saved;
}

void InstallEndHandlers() {
    // SDL would put in handlers of its own for SIGINT and SIGTERM.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction sa {};
    sa.sa_handler = OnEndSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;   // no SA_RESTART: a wait is cut short
    // Each blocks the others while it runs: two at once are seen in turn.
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&sa.sa_mask, sig);
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);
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
        // The frames left no longer touch the display, but one may be in
        // a call to it already, which a stopped server never answers: if
        // the records are not saved by then, the connection is cut and
        // the lost display's ending saves them.
        for (int waited = 0; waited < CUT_AFTER_MS && !UserFilesWritten(); waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!UserFilesWritten()) W_CutDisplay();
    }).detach();
}

[[noreturn]] void EndOnLostDisplay() {
    static std::atomic<bool> ending;
    if (ending.exchange(true)) _exit(1);
    if (recordsRead) SessionEndCallback();
    // What the trace and recording hold so far stays as FILE.partial.
    TraceAbandon();
    AbandonRecording(false);
    std::fprintf(stderr, "velmora: %s; %s\n",
                 endSignal ? "the display did not answer as the run ended"
                           : "the connection to the display was lost",
                 recordsRead ? "the records are saved" : "nothing written");
    std::fflush(stderr);
    _exit(1);
}
