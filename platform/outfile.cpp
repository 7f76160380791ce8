// outfile.cpp -- output files written whole or named as partial, every
// write checked, and the check that no output overwrites an input.
#include "sys.h"
#include "outfile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

// Set by Fail and not cleared again. An output that cannot be opened does not set it; OutputOpen
// reports that to its caller instead.
static bool anyFailed;

bool OutputsFailed() { return anyFailed; }

// Reports the first failure and closes the file, which makes later OutputWrite calls return false
// at once. The partial file stays on disk. An err of 0 is shown as an input/output error, as a
// short write need not set errno.
static void Fail(OutputFile &out, int err) {
    if (out.failed) return;
    std::string line = "velmora: cannot write " + out.path + " (" + std::strerror(err ? err : EIO) + ")";
    if (!out.direct) line += "; what was written is in " + out.writing;
    std::fprintf(stderr, "%s\n", line.c_str());
    if (out.file) std::fclose(out.file);
    out.file = nullptr;
    out.failed = true;
    anyFailed = true;
}

bool OutputOpen(OutputFile &out, const std::string &path, std::string &err) {
    out = OutputFile{};
    out.path = path;
    struct stat st;
    const bool exists = stat(path.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        err = path + " (a folder)";
        return false;
    }
    out.direct = exists && !S_ISREG(st.st_mode);
    if (out.direct) {
        out.writing = path;
        out.file = std::fopen(path.c_str(), "wb");
    } else {
        // Made new: a leftover of an earlier run, whatever it is, goes first.
        out.writing = path + ".partial";
        unlink(out.writing.c_str());
        const int fd = HostCreateNew(out.writing);
        if (fd >= 0) {
            out.file = fdopen(fd, "wb");
            if (!out.file) close(fd);
        }
    }
    if (!out.file) {
        err = path + " (" + std::strerror(errno) + ")";
        return false;
    }
    return true;
}

// The stream is buffered, so true means accepted, not yet on disk; a full disk may show only at a
// later write or at OutputClose.
bool OutputWrite(OutputFile &out, const void *data, size_t size) {
    if (!out.file) return false;
    if (size && std::fwrite(data, 1, size, out.file) != size) {
        Fail(out, errno);
        return false;
    }
    return true;
}

// Overwrites in place, so data must not be longer than the header first written, or it runs into
// what follows. The position goes back to the end for further writes.
bool OutputRewriteStart(OutputFile &out, const void *data, size_t size) {
    if (!out.file) return false;
    if (out.direct) return true;
    if (std::fflush(out.file) != 0 || std::fseek(out.file, 0, SEEK_SET) != 0 ||
        std::fwrite(data, 1, size, out.file) != size || std::fseek(out.file, 0, SEEK_END) != 0) {
        Fail(out, errno);
        return false;
    }
    return true;
}

bool OutputClose(OutputFile &out) {
    if (!out.file) return !out.failed && !out.path.empty();
    if (std::fflush(out.file) != 0) {
        Fail(out, errno);
        return false;
    }
    FILE *f = out.file;
    out.file = nullptr;
    if (std::fclose(f) != 0) {
        Fail(out, errno);
        return false;
    }
    if (!out.direct && !HostReplace(out.writing, out.path)) {
        Fail(out, errno);
        return false;
    }
    return true;
}

void OutputAbandon(OutputFile &out) {
    if (out.file) std::fclose(out.file);
    out.file = nullptr;
}

void OutputDiscard(OutputFile &out) {
    // Read before OutputAbandon clears it. A file already closed or failed is therefore left on
    // disk.
    const bool wasOpen = out.file != nullptr;
    OutputAbandon(out);
    if (wasOpen && !out.direct) unlink(out.writing.c_str());
}

// ---------------------------------------------------------------------------
// Names that clash
// ---------------------------------------------------------------------------

// What stands for a file: the system's identity of it where it exists (on
// Linux its device and inode), else the full path it would have.
// Character devices (/dev/null, a terminal) may take any number of
// outputs: "".
static std::string Identity(const std::string &path) {
    if (std::string id; HostFileIdentity(path, &id)) return id;
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
    return "path " + (ec ? path : full.string());
}

// The full path of a name, its links followed as far as they exist.
static std::string FullPath(const std::string &path) {
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
    return ec ? path : full.string();
}

std::string OutputClash(const std::vector<RunFile> &files) {
    std::vector<std::string> ids;
    for (const RunFile &f : files) ids.push_back(f.path.empty() || f.folder ? "" : Identity(f.path));
    for (size_t i = 0; i < files.size(); ++i) {
        if (!files[i].output || files[i].path.empty()) continue;
        // Inside a folder the game reads (its data files).
        const std::string full = FullPath(files[i].path);
        for (const RunFile &f : files) {
            if (!f.folder || f.path.empty()) continue;
            const std::string dir = FullPath(f.path) + "/";
            const bool ends = full.size() >= f.ending.size() &&
                              full.compare(full.size() - f.ending.size(), f.ending.size(), f.ending) == 0;
            if (full.compare(0, dir.size(), dir) == 0 && ends)
                return files[i].role + " " + files[i].path + " is in " + f.role + " " + f.path;
        }
        if (ids[i].empty()) continue;
        for (size_t j = 0; j < files.size(); ++j) {
            if (j == i || ids[j].empty() || ids[j] != ids[i] || (files[j].output && j < i)) continue;
            return files[i].role + " " + files[i].path + " is the same file as " + files[j].role + " " +
                   files[j].path;
        }
    }
    return "";
}

OutputFile g_audioOutput;
