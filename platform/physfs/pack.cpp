// pack.cpp -- the search path of the resource lookup, through PhysFS: the
// data folder, the pack (a ZIP archive), the root itself.
#include "internal.h"

#include <physfs.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>
#include <strings.h>

static std::string dataFolder, packPath;

// The most entries a pack may have: the game's own has fewer than 100, and
// PhysFS's lookups grow with the square of the count (300,000 entries took
// 18 s to mount).  A pack over it is not mounted; the game goes on as with
// no pack.
static constexpr uint64_t PACK_ENTRY_LIMIT = 65536;

static uint64_t Le(const uint8_t *p, int n) {
    uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

// The number of entries a ZIP archive's directory claims, as PhysFS will
// read it (the end record, or the 64-bit one it points to); 0 when the file
// is no archive this can tell, which PhysFS then judges itself.
static uint64_t PackEntries(const std::string &path) {
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) return 0;
    uint64_t count = 0;
    std::vector<uint8_t> tail;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        const long size = std::ftell(f);
        const long want = std::min<long>(size, 22 + 65535);
        tail.resize(static_cast<size_t>(want > 0 ? want : 0));
        if (want >= 22 && std::fseek(f, size - want, SEEK_SET) == 0 &&
            std::fread(tail.data(), 1, tail.size(), f) == tail.size()) {
            for (size_t at = tail.size() - 22 + 1; at-- > 0;) {
                if (Le(&tail[at], 4) != 0x06054b50) continue;
                count = Le(&tail[at + 10], 2);
                // A 64-bit archive: its locator just before the end record.
                uint8_t loc[20], rec[56];
                const long locAt = size - want + static_cast<long>(at) - 20;
                if (locAt >= 0 && std::fseek(f, locAt, SEEK_SET) == 0 && std::fread(loc, 1, 20, f) == 20 &&
                    Le(loc, 4) == 0x07064b50) {
                    const uint64_t recAt = Le(loc + 8, 8);
                    if (recAt < static_cast<uint64_t>(size) && std::fseek(f, static_cast<long>(recAt), SEEK_SET) == 0 &&
                        std::fread(rec, 1, 56, f) == 56 && Le(rec, 4) == 0x06064b50)
                        count = std::max(count, Le(rec + 32, 8));
                }
                break;
            }
        }
    }
    std::fclose(f);
    return count;
}

bool LookupMount(const std::string &root, const std::string &dir, const std::string &pack) {
    if (!PHYSFS_isInit() && !PHYSFS_init(nullptr)) return false;
    dataFolder = root + dir;
    packPath = root + pack;
    // Search order is mount order.  A folder or pack that is missing or does
    // not mount is simply not searched.
    PHYSFS_mount((root + dir).c_str(), "/", 1);
    if (const uint64_t n = PackEntries(packPath); n > PACK_ENTRY_LIMIT)
        std::fprintf(stderr, "velmora: the pack %s has %llu entries, more than %llu; it is not read\n",
                     packPath.c_str(), static_cast<unsigned long long>(n),
                     static_cast<unsigned long long>(PACK_ENTRY_LIMIT));
    else
        PHYSFS_mount(packPath.c_str(), "/", 1);
    PHYSFS_mount(root.c_str(), "/", 1);
    return true;
}

static bool EndsWithPng(const char *name) {
    const size_t n = std::strlen(name);
    return n > 4 && strcasecmp(name + n - 4, ".png") == 0;
}

// Only what the data folder or the pack holds: the bare root may be any
// folder at all (the build's own, with thousands of files).
static bool FromDataOrPack(const std::string &path) {
    const char *real = PHYSFS_getRealDir(path.c_str());
    return real && (dataFolder == real || packPath == real);
}

static void AddPictures(const std::string &folder, std::vector<std::pair<uint64_t, std::string>> &out,
                        int depth) {
    char **names = PHYSFS_enumerateFiles(folder.c_str());
    if (!names) return;
    for (char **n = names; *n; ++n) {
        const std::string path = folder.empty() ? *n : folder + "/" + *n;
        PHYSFS_Stat st;
        if (!FromDataOrPack(path) || !PHYSFS_stat(path.c_str(), &st)) continue;
        if (st.filetype == PHYSFS_FILETYPE_DIRECTORY && depth > 0)
            AddPictures(path, out, depth - 1);
        else if (st.filetype == PHYSFS_FILETYPE_REGULAR && EndsWithPng(*n) && st.filesize >= 0 &&
                 static_cast<uint64_t>(st.filesize) <= RESOURCE_LIMIT)
            out.emplace_back(static_cast<uint64_t>(st.filesize), path);
    }
    PHYSFS_freeList(names);
}

std::vector<std::pair<uint64_t, std::string>> LookupPictures() {
    std::vector<std::pair<uint64_t, std::string>> out;
    if (PHYSFS_isInit()) AddPictures("", out, 1);
    return out;
}

void LookupUnmount() {
    if (PHYSFS_isInit()) PHYSFS_deinit();
}

bool LookupRead(const std::string &path, std::vector<uint8_t> &out) {
    // PhysFS refuses "..", absolute paths and other unsafe names itself.
    PHYSFS_File *f = PHYSFS_openRead(path.c_str());
    if (!f) return false;
    // The length is what the file, or the pack's directory, claims; a pack
    // entry may claim far more than its compressed stream holds.  Nothing
    // the game loads comes near the limit, and the bytes are read in pieces,
    // so a false claim costs only what really comes out of the stream.
    const PHYSFS_sint64 len = PHYSFS_fileLength(f);
    bool ok = len >= 0 && static_cast<uint64_t>(len) <= RESOURCE_LIMIT;
    size_t got = 0;
    while (ok && got < static_cast<size_t>(len)) {
        const size_t want = std::min(static_cast<size_t>(len) - got, READ_PIECE);
        out.resize(got + want);
        const PHYSFS_sint64 n = PHYSFS_readBytes(f, out.data() + got, want);
        if (n <= 0) ok = false;
        else got += static_cast<size_t>(n);
    }
    PHYSFS_close(f);
    if (!ok) out.clear();
    return ok;
}
