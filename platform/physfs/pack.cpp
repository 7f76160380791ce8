// pack.cpp -- the search path of the resource lookup, through PhysFS: the
// data folder, the pack (a ZIP archive), the root itself.
#include "internal.h"

#include <physfs.h>

#include <algorithm>
#include <cstring>
#include <strings.h>

static std::string dataFolder, packPath;

bool LookupMount(const std::string &root, const std::string &dir, const std::string &pack) {
    if (!PHYSFS_isInit() && !PHYSFS_init(nullptr)) return false;
    dataFolder = root + dir;
    packPath = root + pack;
    // Search order is mount order.  A folder or pack that is missing or does
    // not mount is simply not searched.
    PHYSFS_mount((root + dir).c_str(), "/", 1);
    PHYSFS_mount((root + pack).c_str(), "/", 1);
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
