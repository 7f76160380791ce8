// resource.cpp -- the lookup of pictures and sounds: the folder "data",
// then the pack "data.bin" (a ZIP archive), then the bare path, all
// relative to the root folder.
#include "internal.h"

#include <sys/stat.h>

#include <string>
#include <unordered_map>

static std::string searchDir = "data", packFile = "data.bin";

// The game loads its one sound effect again at nearly every cue: files read
// once are kept, so a reload costs a copy, not a search and an inflate.
static std::unordered_map<std::string, std::vector<uint8_t>> readCache;
static constexpr size_t CACHE_LIMIT = 1 << 20;

static bool mounted;
static std::string rootDir;

void SetResourcePath(int slot, const char *dir, const char *pack) {
    if (TraceOn())
        TraceCall("[\"resource_path\"," + std::to_string(slot) + "," + JsonString(dir) + "," +
                  JsonString(pack) + "]");
    if (dir) searchDir = dir;
    if (pack) packFile = pack;
}

const std::string &DataFolderName() { return searchDir; }
const std::string &PackFileName() { return packFile; }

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

void RememberResource(const char *gamePath, const std::vector<uint8_t> &bytes) {
    // Nothing read (a picture the browser still fetches) is not kept as an empty file.
    if (gamePath && *gamePath && !bytes.empty() && bytes.size() <= CACHE_LIMIT) readCache.emplace(gamePath, bytes);
}

bool ResourceInit() {
    if (!mounted) mounted = LookupMount(DataDir(), searchDir, packFile);
    return mounted;
}

void ResourceShutdown() {
    PreloadStop();
    readCache.clear();
    LookupUnmount();
    mounted = false;
}

static bool ReadFromLookup(const char *gamePath, std::vector<uint8_t> &out) {
    if (!ResourceInit()) return false;
    std::string path = gamePath;
    for (char &c : path)
        if (c == '\\') c = '/';
    return LookupRead(path, out);
}
