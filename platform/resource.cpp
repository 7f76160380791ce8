// resource.cpp -- the lookup of pictures and sounds: the folder "data",
// then the pack "data.bin" (a ZIP archive), then the bare path, all
// relative to the root folder.
#include "internal.h"

#include <physfs.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <unordered_map>

static std::string searchDir = "data", packFile = "data.bin";

// The game loads its one sound effect again at nearly every cue: files read
// once are kept, so a reload costs a copy, not a search and an inflate.
static std::unordered_map<std::string, std::vector<uint8_t>> readCache;
static constexpr size_t CACHE_LIMIT = 1 << 20;

// The largest file a lookup hands out (the game's largest is 0.5 MB; a
// minute of 44.1 kHz stereo sound is 10 MB), and the piece read at a time.
static constexpr uint64_t RESOURCE_LIMIT = 16u << 20;
static constexpr size_t READ_PIECE = 256u << 10;

static bool mounted;
static std::string rootDir;

void SetResourcePath(int slot, const char *dir, const char *pack) {
    if (TraceOn())
        TraceCall("[\"resource_path\"," + std::to_string(slot) + "," + JsonString(dir) + "," +
                  JsonString(pack) + "]");
    if (dir) searchDir = dir;
    if (pack) packFile = pack;
}

const std::string &RootDir() {
    if (rootDir.empty()) {
        rootDir = g_opt.root.empty() ? ExecutableDir() : g_opt.root;
        if (rootDir.empty()) rootDir = "./";
        if (rootDir.back() != '/') rootDir += '/';
    }
    return rootDir;
}

static bool Exists(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// An installed game keeps its pack in ../share/velmora beside bin/.
static std::string dataDir;
static bool installed;

const std::string &DataDir() {
    if (!dataDir.empty()) return dataDir;
    dataDir = RootDir();
    if (g_opt.root.empty() && !Exists(dataDir + searchDir) && !Exists(dataDir + packFile)) {
        const std::string share = dataDir + "../share/velmora/";
        if (Exists(share + packFile) || Exists(share + searchDir)) {
            dataDir = share;
            installed = true;
        }
    }
    return dataDir;
}

bool InstalledLayout() {
    DataDir();
    return installed;
}

bool ResourceInit() {
    if (mounted) return true;
    if (!PHYSFS_isInit() && !PHYSFS_init(nullptr)) return false;
    const std::string &root = DataDir();
    // Search order is mount order.  A folder or pack that is missing or does
    // not mount is simply not searched.
    PHYSFS_mount((root + searchDir).c_str(), "/", 1);
    PHYSFS_mount((root + packFile).c_str(), "/", 1);
    PHYSFS_mount(root.c_str(), "/", 1);
    mounted = true;
    return true;
}

void ResourceShutdown() {
    readCache.clear();
    if (PHYSFS_isInit()) PHYSFS_deinit();
    mounted = false;
}


static bool ReadFromLookup(const char *gamePath, std::vector<uint8_t> &out);

bool ReadResource(const char *gamePath, std::vector<uint8_t> &out) {
    out.clear();
    if (!gamePath || !*gamePath) return false;
    auto it = readCache.find(gamePath);
    if (it != readCache.end()) {
        out = it->second;
        return true;
    }
    if (!ReadFromLookup(gamePath, out)) return false;
    if (out.size() <= CACHE_LIMIT) readCache.emplace(gamePath, out);
    return true;
}

static bool ReadFromLookup(const char *gamePath, std::vector<uint8_t> &out) {
    if (!ResourceInit()) return false;
    std::string path = gamePath;
    for (char &c : path)
        if (c == '\\') c = '/';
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
