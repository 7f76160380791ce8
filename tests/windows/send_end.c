/* send_end.c -- ends a running game from outside as Windows does, for the
 * Windows tests under Wine.
 *
 *   send_end session
 *       finds the window named "Velmora" and sends it what a log-off
 *       sends: WM_QUERYENDSESSION, then WM_ENDSESSION; status 0 once
 *       both went out, 1 when no such window came up within 20 s.
 *   send_end break SECONDS PROGRAM [ARGS...]
 *       starts PROGRAM in a process group of its own on this console,
 *       sends the group Ctrl+Break after SECONDS and waits for it to end;
 *       the status is the program's, or 124 when it did not end in 30 s.
 */
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

static int session(void) {
    HWND window = NULL;
    for (int i = 0; i < 200 && !window; ++i) {
        window = FindWindowW(NULL, L"Velmora");
        if (!window) Sleep(100);
    }
    if (!window) {
        fputs("send_end: no window named Velmora\n", stderr);
        return 1;
    }
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, 5000, &answer);
    /* The game ends while it handles this one: no answer is expected. */
    SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL, 5000, &answer);
    return 0;
}

/* The command line after the first three words, as this program got it. */
static wchar_t *rest_of_line(int skip) {
    wchar_t *line = GetCommandLineW();
    for (int i = 0; i < skip; ++i) {
        while (*line == L' ' || *line == L'\t') ++line;
        int quoted = 0;
        while (*line && (quoted || (*line != L' ' && *line != L'\t'))) {
            if (*line == L'"') quoted = !quoted;
            ++line;
        }
    }
    while (*line == L' ' || *line == L'\t') ++line;
    return line;
}

static int ctrl_break(int seconds) {
    wchar_t *command = _wcsdup(rest_of_line(3));
    STARTUPINFOW start;
    PROCESS_INFORMATION process;
    memset(&start, 0, sizeof start);
    start.cb = sizeof start;
    /* A console for the program to attach to (it is a window program and
       takes its parent's), which Ctrl+Break goes through. */
    if (!GetConsoleWindow()) AllocConsole();
    if (!CreateProcessW(NULL, command, NULL, NULL, FALSE, CREATE_NEW_PROCESS_GROUP, NULL, NULL, &start, &process)) {
        fprintf(stderr, "send_end: cannot start the program (error %lu)\n", GetLastError());
        return 1;
    }
    if (WaitForSingleObject(process.hProcess, (DWORD)seconds * 1000) != WAIT_TIMEOUT) {
        fputs("send_end: the program ended before Ctrl+Break was sent\n", stderr);
        return 1;
    }
    if (!GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, process.dwProcessId)) {
        fprintf(stderr, "send_end: Ctrl+Break not sent (error %lu)\n", GetLastError());
        TerminateProcess(process.hProcess, 1);
        return 1;
    }
    if (WaitForSingleObject(process.hProcess, 30000) == WAIT_TIMEOUT) {
        TerminateProcess(process.hProcess, 124);
        return 124;
    }
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    return (int)status;
}

int main(int argc, char **argv) {
    if (argc == 2 && strcmp(argv[1], "session") == 0) return session();
    if (argc >= 4 && strcmp(argv[1], "break") == 0) return ctrl_break(atoi(argv[2]));
    fputs("usage: send_end session | send_end break SECONDS PROGRAM [ARGS...]\n", stderr);
    return 2;
}
