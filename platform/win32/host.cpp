// host.cpp -- the plain system calls behind sys.h on Windows.  Every path is
// UTF-8 in the game and goes to Windows' wide calls; the C runtime is told
// binary mode for every file, and standard output and error too.
#include "sys.h"
#include "wide.h"

#include <SDL.h>

#include <windows.h>
#include <timeapi.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

std::wstring Widen(const std::string &utf8) {
    if (utf8.empty()) return std::wstring();
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &out[0], n);
    return out;
}

std::string Narrow(const std::wstring &utf16) {
    if (utf16.empty()) return std::string();
    const int n = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), &out[0], n, nullptr,
                            nullptr);
    return out;
}

std::string SystemError(unsigned long error) {
    wchar_t *text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, error, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    std::string said = text ? Narrow(text) : "";
    if (text) LocalFree(text);
    while (!said.empty() && (said.back() == '\n' || said.back() == '\r' || said.back() == ' ' || said.back() == '.'))
        said.pop_back();
    return said.empty() ? "error " + std::to_string(error) : said;
}

namespace {

// Errors of Windows' own calls as the C runtime's errno.
void SetErrnoFrom(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: errno = ENOENT; break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: errno = EACCES; break;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: errno = EEXIST; break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: errno = ENOSPC; break;
    default: errno = EIO; break;
    }
}

int OpenWide(const std::string &path, int flags, int mode) {
    return _wopen(Widen(path).c_str(), flags | _O_BINARY | _O_NOINHERIT, mode);
}

}  // namespace

int HostOpenRead(const std::string &path) { return OpenWide(path, _O_RDONLY, 0); }

int HostCreateNew(const std::string &path) {
    return OpenWide(path, _O_WRONLY | _O_CREAT | _O_EXCL, _S_IREAD | _S_IWRITE);
}

int HostCreateOrTruncate(const std::string &path) {
    return OpenWide(path, _O_WRONLY | _O_CREAT | _O_TRUNC, _S_IREAD | _S_IWRITE);
}

bool HostSync(int fd) { return _commit(fd) == 0; }

// rename() of the C runtime will not replace a file that exists.
bool HostReplace(const std::string &from, const std::string &to) {
    if (MoveFileExW(Widen(from).c_str(), Widen(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    SetErrnoFrom(GetLastError());
    return false;
}

// The volume's serial number and the file's index: what an inode is
// elsewhere (the C runtime's st_ino is always 0 here).
bool HostFileIdentity(const std::string &path, std::string *id) {
    const std::wstring wide = Widen(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // The console and the null device have no attributes, yet open.
        HANDLE h = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                               nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        const DWORD type = GetFileType(h);
        CloseHandle(h);
        if (type != FILE_TYPE_CHAR) return false;
        *id = "";
        return true;
    }
    HANDLE h = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        *id = "path " + path;
        return true;
    }
    BY_HANDLE_FILE_INFORMATION info;
    const bool known = GetFileInformationByHandle(h, &info) != 0;
    const DWORD type = GetFileType(h);
    CloseHandle(h);
    if (type == FILE_TYPE_CHAR) {
        *id = "";
    } else if (known) {
        const unsigned long long index =
            (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
        *id = "file " + std::to_string(info.dwVolumeSerialNumber) + ":" + std::to_string(index);
    } else {
        *id = "path " + path;
    }
    return true;
}

long HostProcessId() { return static_cast<long>(GetCurrentProcessId()); }

bool HostProcessRunning(long pid) {
    HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (!h) return GetLastError() == ERROR_ACCESS_DENIED;   // there, but another user's
    const bool running = WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
    CloseHandle(h);
    return running;
}

int64_t HostNowNs() {
    static const LONGLONG frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f.QuadPart;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    const LONGLONG whole = now.QuadPart / frequency, part = now.QuadPart % frequency;
    return static_cast<int64_t>(whole) * 1000000000 + static_cast<int64_t>(part * 1000000000 / frequency);
}

// A high-resolution waitable timer where the system has one (Windows 10
// 1803 on); else an ordinary one, with the system's timer resolution raised
// to 1 ms for the life of the process.  The last part of a millisecond is
// waited out on the clock, so no frame starts early.
void HostSleepUntilNs(int64_t target) {
    static HANDLE timer = [] {
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif
        HANDLE t = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                          TIMER_ALL_ACCESS);
        if (!t) {
            timeBeginPeriod(1);
            t = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
        }
        return t;
    }();
    for (;;) {
        const int64_t left = target - HostNowNs();
        if (left <= 0) return;
        if (left < 200000 || !timer) {
            SwitchToThread();
            continue;
        }
        LARGE_INTEGER due;
        due.QuadPart = -static_cast<LONGLONG>((left - 100000) / 100);   // relative, in 100 ns
        if (due.QuadPart >= 0 || !SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE) ||
            WaitForSingleObject(timer, INFINITE) != WAIT_OBJECT_0)
            Sleep(1);
    }
}

void *HostLoadLibrary(const char *file, std::string *why) {
    // Beside the program first, never from the working folder.
    HMODULE lib = LoadLibraryExW(Widen(file).c_str(), nullptr,
                                 LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    if (!lib) *why = std::string(file) + ": " + SystemError(GetLastError());
    return lib;
}

void *HostLibraryFunction(void *library, const char *name) {
    return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(library), name));
}

const char *HostFluidSynthLibrary() { return "libfluidsynth-3.dll"; }

// The soundfont ships beside the program.
std::string HostSoundfontDir() { return ExecutableDir(); }

// Windows tells no render node; the probe says what the driver is.
bool HostMayHaveGpu() { return true; }

// Windows' GL drivers stay small, so the context is made here, on a hidden
// window that is gone again before the game's own opens.
std::string HostProbeGlRenderer() {
    std::string name;
    const bool wasUp = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    if (wasUp || SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        SDL_Window *w = SDL_CreateWindow("probe", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        SDL_GLContext c = w ? SDL_GL_CreateContext(w) : nullptr;
        using GetStringFn = const unsigned char *(APIENTRY *)(unsigned);
        auto getString = c ? reinterpret_cast<GetStringFn>(SDL_GL_GetProcAddress("glGetString")) : nullptr;
        const unsigned char *s = getString ? getString(0x1F01 /* GL_RENDERER */) : nullptr;
        if (s) name = reinterpret_cast<const char *>(s);
        if (c) SDL_GL_DeleteContext(c);
        if (w) SDL_DestroyWindow(w);
        if (!wasUp) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    return name;
}

std::string HostNoAudioCause(const char *sdlError) {
    if (const char *forced = std::getenv("SDL_AUDIODRIVER"); forced && *forced)
        return std::string("SDL_AUDIODRIVER=") + forced + ": " + sdlError;
    return std::string("the sound device does not open: ") + sdlError;
}

// Windows tells of a new device through the device's own notifications,
// which SDL does not pass on: the watcher's spaced-out attempts find it.
uint64_t HostAudioSigns() { return 0; }

bool HostOpenAudioQuietly(bool, bool (*tryOpen)(std::string *why), std::string *why) { return tryOpen(why); }

bool HostDisplayNamed() { return true; }

static bool stderrSeen;   // standard error reaches a console, a file or a pipe

void HostShowStopLine(const std::string &line) {
    if (!stderrSeen) MessageBoxW(nullptr, Widen(line).c_str(), L"Velmora", MB_OK | MB_ICONERROR);
}

namespace {

// A program built for the window has no console of its own.  Started from
// cmd or PowerShell it writes to that one, so --headless and the messages
// work there; output sent to a file or a pipe stays where it was sent.
// Whatever the game writes is bytes, never text with CR added.
struct ProcessStart {
    ProcessStart() {
        const DWORD kinds[] = {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
        bool unset[2];
        for (int i = 0; i < 2; ++i) {
            HANDLE h = GetStdHandle(kinds[i]);
            unset[i] = h == nullptr || h == INVALID_HANDLE_VALUE;
        }
        stderrSeen = !unset[1];
        if ((unset[0] || unset[1]) && AttachConsole(ATTACH_PARENT_PROCESS)) {
            if (unset[0]) (void)!std::freopen("CONOUT$", "w", stdout);
            if (unset[1]) (void)!std::freopen("CONOUT$", "w", stderr);
            SetConsoleOutputCP(CP_UTF8);
            stderrSeen = true;
        }
        _setmode(_fileno(stdin), _O_BINARY);
        _setmode(_fileno(stdout), _O_BINARY);
        _setmode(_fileno(stderr), _O_BINARY);
        // Two processes fighting over one file get a plain failure, not a
        // dialog box.
        SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    }
} processStart;

}  // namespace
