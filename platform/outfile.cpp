// outfile.cpp -- output files written whole or named as partial, every
// write checked, and the check that no output overwrites an input.
#include "outfile.h"

#include <SDL.h>
#include <SDL_image.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

static bool anyFailed;

bool OutputsFailed() { return anyFailed; }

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
        const int fd = open(out.writing.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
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

bool OutputWrite(OutputFile &out, const void *data, size_t size) {
    if (!out.file) return false;
    if (size && std::fwrite(data, 1, size, out.file) != size) {
        Fail(out, errno);
        return false;
    }
    return true;
}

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
    if (!out.direct && std::rename(out.writing.c_str(), out.path.c_str()) != 0) {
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
    const bool wasOpen = out.file != nullptr;
    OutputAbandon(out);
    if (wasOpen && !out.direct) unlink(out.writing.c_str());
}

// ---------------------------------------------------------------------------
// Names that clash
// ---------------------------------------------------------------------------

// What stands for a file: its device and inode where it exists, else the
// full path it would have.  Character devices (/dev/null, a terminal) may
// take any number of outputs: "".
static std::string Identity(const std::string &path) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0) {
        if (S_ISCHR(st.st_mode)) return "";
        return "inode " + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
    }
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
    return "path " + (ec ? path : full.string());
}

std::string OutputClash(const std::vector<RunFile> &files) {
    std::vector<std::string> ids;
    for (const RunFile &f : files) ids.push_back(f.path.empty() ? "" : Identity(f.path));
    for (size_t i = 0; i < files.size(); ++i) {
        if (!files[i].output || ids[i].empty()) continue;
        for (size_t j = 0; j < files.size(); ++j) {
            if (j == i || ids[j] != ids[i] || (files[j].output && j < i)) continue;
            return files[i].role + " " + files[i].path + " is the same file as " + files[j].role + " " +
                   files[j].path;
        }
    }
    return "";
}

// ---------------------------------------------------------------------------
// PNG in memory
// ---------------------------------------------------------------------------

static size_t AppendWrite(SDL_RWops *rw, const void *p, size_t size, size_t n) {
    auto *v = static_cast<std::vector<uint8_t> *>(rw->hidden.unknown.data1);
    const uint8_t *b = static_cast<const uint8_t *>(p);
    v->insert(v->end(), b, b + size * n);
    return n;
}

static Sint64 AppendSize(SDL_RWops *rw) {
    return static_cast<Sint64>(static_cast<std::vector<uint8_t> *>(rw->hidden.unknown.data1)->size());
}

static Sint64 AppendSeek(SDL_RWops *rw, Sint64, int) { return AppendSize(rw); }

static size_t AppendRead(SDL_RWops *, void *, size_t, size_t) { return 0; }

static int AppendClose(SDL_RWops *rw) {
    SDL_FreeRW(rw);
    return 0;
}

bool EncodePng(const std::vector<uint8_t> &rgba, int width, int height, std::vector<uint8_t> &png) {
    png.clear();
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) return false;
    SDL_Surface *s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 24, SDL_PIXELFORMAT_RGB24);
    if (!s) return false;
    SDL_LockSurface(s);
    for (int y = 0; y < height; ++y) {
        const uint8_t *src = &rgba[static_cast<size_t>(y) * width * 4];
        uint8_t *dst = static_cast<uint8_t *>(s->pixels) + static_cast<size_t>(y) * s->pitch;
        for (int x = 0; x < width; ++x) {
            dst[x * 3 + 0] = src[x * 4 + 0];
            dst[x * 3 + 1] = src[x * 4 + 1];
            dst[x * 3 + 2] = src[x * 4 + 2];
        }
    }
    SDL_UnlockSurface(s);
    SDL_RWops *rw = SDL_AllocRW();
    bool ok = false;
    if (rw) {
        rw->type = SDL_RWOPS_UNKNOWN;
        rw->size = AppendSize;
        rw->seek = AppendSeek;
        rw->read = AppendRead;
        rw->write = AppendWrite;
        rw->close = AppendClose;
        rw->hidden.unknown.data1 = &png;
        ok = IMG_SavePNG_RW(s, rw, 1) == 0 && !png.empty();
    }
    SDL_FreeSurface(s);
    return ok;
}
OutputFile g_audioOutput;
