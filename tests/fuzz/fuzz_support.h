// fuzz_support.h -- what the fuzz targets share: a root folder of their own
// standing for the executable's folder, and a way to put bytes in it.
//
// Each target is built twice: with libFuzzer (clang, tests/fuzz/CMakeLists.txt)
// and with replay_main.cpp as a plain program that runs saved inputs (the
// main build, so the regression inputs also run under the sanitizer build).
#pragma once

#include "platform/internal.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz {

inline std::string &Root() {
    static std::string root;
    return root;
}

// Makes a fresh folder under the temporary folder, points --root at it and
// removes it when the program ends.  sub: folders to create inside it.
inline void MakeRoot(std::initializer_list<const char *> sub) {
    namespace fs = std::filesystem;
    std::string tmpl = (fs::temp_directory_path() / "velmora-fuzz-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    Root() = tmpl + "/";
    for (const char *s : sub) fs::create_directories(Root() + s);
    g_opt.root = Root();
    g_opt.headless = true;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(Root(), ec);
    });
}

// Writes the bytes to a file under the root (name relative to it).
inline void Put(const std::string &name, const uint8_t *data, size_t size) {
    const std::string path = Root() + name;
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f || (size && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0) {
        std::perror(path.c_str());
        std::abort();
    }
}

// A broken promise of the code under test: report it as a crash.
#define FUZZ_CHECK(cond)                                                              \
    do {                                                                              \
        if (!(cond)) {                                                                \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                             \
        }                                                                             \
    } while (0)

}  // namespace fuzz
