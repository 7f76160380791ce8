// folders.cpp -- the executable's folder, the user's preference folder and
// the single-instance lock (Windows).
#include "../sys.h"
#include "wide.h"

#include <windows.h>
#include <shlobj.h>

#include <string>

// The folder the program was started from, with a trailing '/' (which
// Windows takes as well as '\\', and which the shared code appends).
std::string ExecutableDir() {
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, &buf[0], static_cast<DWORD>(buf.size()));
        if (n == 0) return "./";
        if (n < buf.size()) {
            buf.resize(n);
            break;
        }
        buf.resize(buf.size() * 2);
    }
    const size_t cut = buf.find_last_of(L"\\/");
    if (cut == std::wstring::npos) return "./";
    return Narrow(buf.substr(0, cut)) + "/";
}

// %APPDATA%\Velmora, made if need be, with a trailing '/'; empty when
// there is none.
std::string PreferenceDir() {
    static std::string chosenDir;
    static bool chosen;
    if (chosen) return chosenDir;
    chosen = true;
    PWSTR roaming = nullptr;
    std::wstring dir;
    if (SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_CREATE, nullptr, &roaming) == S_OK && roaming)
        dir = roaming;
    CoTaskMemFree(roaming);
    if (dir.empty()) return "";
    dir += L"\\Velmora";
    if (!CreateDirectoryW(dir.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return "";
    chosenDir = Narrow(dir) + "/";
    return chosenDir;
}

// ---------------------------------------------------------------------------
// Single-instance lock, keyed on the application name: a named mutex of the
// user's session, held for the life of the process.  Windows lets go of it
// when the process ends, however it ends.
// ---------------------------------------------------------------------------

LockResult LockInstance(const std::string &appName, std::string *why) {
    static HANDLE held;
    if (held) return LOCK_TAKEN;
    // The application name with anything but letters, digits, '-' and '_'
    // turned into '_'.
    std::string base = appName.empty() ? "app" : appName;
    for (char &c : base) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_';
        if (!plain) c = '_';
    }
    // Local\: the user's own session; another user's copy is not this one.
    const std::wstring mutexName = L"Local\\velmora-lock-" + Widen(base);
    HANDLE h = CreateMutexW(nullptr, FALSE, mutexName.c_str());
    if (!h) {
        if (why) *why = "cannot make the lock that keeps one copy running (error " + std::to_string(GetLastError()) + ")";
        return LOCK_UNUSABLE;
    }
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(h);
        return LOCK_BUSY;
    }
    held = h;   // never closed: the lock lasts as long as the process
    return LOCK_TAKEN;
}
