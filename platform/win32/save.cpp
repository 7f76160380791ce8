// save.cpp -- saving a file so that no ending can tear it, the temporary
// files a kill leaves, links, and the records lock (Windows).
#include "../sys.h"
#include "wide.h"

#include <windows.h>

#include <io.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

static void SplitPath(const std::string &path, std::string *dir, std::string *name) {
    const size_t cut = path.find_last_of("/\\");
    *dir = cut == std::string::npos ? "./" : path.substr(0, cut + 1);
    *name = cut == std::string::npos ? path : path.substr(cut + 1);
}

// A symbolic link (or junction) followed to its target; path itself when it
// is none or leads nowhere.
std::string ResolveLinks(const std::string &path) {
    const std::wstring wide = Widen(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return path;
    HANDLE h = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return path;
    std::wstring buf(32768, L'\0');
    const DWORD n = GetFinalPathNameByHandleW(h, &buf[0], static_cast<DWORD>(buf.size()), FILE_NAME_NORMALIZED);
    CloseHandle(h);
    if (n == 0 || n >= buf.size()) return path;
    buf.resize(n);
    if (buf.compare(0, 4, L"\\\\?\\") == 0) buf = buf.substr(4);
    return Narrow(buf);
}

// A save that was cut off by a kill leaves its temporary file, named after
// the process that made it.  Those of processes that are gone are removed;
// another copy running in the same folder keeps its own.
void RemoveStaleTemporaries(const std::string &path) {
    std::string dir, name;
    SplitPath(path, &dir, &name);
    const std::string prefix = name + ".tmp";
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(Widen(dir + prefix + "*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const std::string file = Narrow(found.cFileName);
        if (file.size() <= prefix.size() || file.compare(0, prefix.size(), prefix) != 0) continue;
        if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
        const std::string digits = file.substr(prefix.size());
        if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
        const long pid = std::strtol(digits.c_str(), nullptr, 10);
        if (pid <= 0 || pid == HostProcessId() || HostProcessRunning(pid)) continue;
        DeleteFileW(Widen(dir + file).c_str());
    } while (FindNextFileW(find, &found));
    FindClose(find);
}

// The temporary file is always made new: a leftover of a process that had
// this number before is removed first, never written through.
static HANDLE CreateTemporary(const std::wstring &tmp) {
    const DWORD flags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
    HANDLE h = CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, flags, nullptr);
    if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS && DeleteFileW(tmp.c_str()))
        h = CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, flags, nullptr);
    return h;
}

static bool WriteAll(HANDLE h, const void *data, size_t size) {
    const char *p = static_cast<const char *>(data);
    while (size > 0) {
        const DWORD want = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
        DWORD done = 0;
        if (!WriteFile(h, p, want, &done, nullptr)) return false;
        if (done == 0) {
            SetLastError(ERROR_DISK_FULL);
            return false;
        }
        p += done;
        size -= done;
    }
    return true;
}

SaveResult SaveFile(const std::string &path, const void *data, size_t size, std::string *why) {
    auto failed = [&](const std::string &reason) {
        if (why) *why = reason;
        return SAVE_FAILED;
    };
    const std::wstring wide = Widen(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (!exists && GetLastError() != ERROR_FILE_NOT_FOUND) return failed(SystemError(GetLastError()));
    if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return failed("a folder has its name");
    // A file the user made read-only stays as it is: the replace below
    // would put a new one in its place.
    if (exists && (attributes & FILE_ATTRIBUTE_READONLY)) {
        if (why) *why = "it is read-only";
        return SAVE_READ_ONLY;
    }
    const std::wstring tmp = Widen(path + ".tmp" + std::to_string(HostProcessId()));
    HANDLE h = CreateTemporary(tmp);
    if (h == INVALID_HANDLE_VALUE) return failed(SystemError(GetLastError()));
    bool ok = WriteAll(h, data, size) && FlushFileBuffers(h);
    DWORD err = GetLastError();
    if (!CloseHandle(h) && ok) {
        ok = false;
        err = GetLastError();
    }
    // Only a whole file replaces the old one.
    if (!ok) {
        DeleteFileW(tmp.c_str());
        return failed(SystemError(err));
    }
    // rename() of the C runtime will not replace a file that exists.
    if (MoveFileExW(tmp.c_str(), wide.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return SAVE_DONE;
    err = GetLastError();
    DeleteFileW(tmp.c_str());
    return failed(SystemError(err));
}

// ---------------------------------------------------------------------------
// The records lock: LockFileEx on a file beside the records, kept open (so
// locked) until the process ends.
// ---------------------------------------------------------------------------

LockResult LockRecords(const std::string &recordsPath, std::string *why) {
    static HANDLE held;
    if (held) return LOCK_TAKEN;
    const std::string path = recordsPath + ".lock";
    HANDLE h = CreateFileW(Widen(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        if (why) *why = "cannot make the records lock " + path + " (" + SystemError(GetLastError()) + ")";
        return LOCK_UNUSABLE;
    }
    if (GetFileType(h) != FILE_TYPE_DISK) {
        CloseHandle(h);
        if (why) *why = "cannot make the records lock " + path + " (not a regular file)";
        return LOCK_UNUSABLE;
    }
    OVERLAPPED at{};
    if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        const DWORD err = GetLastError();
        CloseHandle(h);
        if (err == ERROR_LOCK_VIOLATION || err == ERROR_IO_PENDING) {
            if (why) *why = "another copy of the game is using the records " + recordsPath;
            return LOCK_BUSY;
        }
        if (why) *why = "cannot lock the records " + path + " (" + SystemError(err) + ")";
        return LOCK_UNUSABLE;
    }
    held = h;
    return LOCK_TAKEN;
}
