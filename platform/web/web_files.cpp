// web_files.cpp -- files for the browser and Node builds: the executable's
// folder, the preference folder, the resource search path over plain files
// and the pack (a ZIP archive read here), and PNG pictures in and out with
// stb_image and stb_image_write.
#include "sys.h"
#include "internal.h"
#include "outfile.h"
#include "web/web.h"

#include <emscripten.h>

#include <sys/stat.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <map>

#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wunused-function"
#pragma clang diagnostic ignored "-Wunused-parameter"
#pragma clang diagnostic ignored "-Wsign-compare"
#pragma clang diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 16384
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>
#pragma clang diagnostic pop

// ---------------------------------------------------------------------------
// Folders.  Under Node the files are the host's own (NODERAWFS); in the page
// the game lies in /game (bin/ and share/velmora/, an installed layout) and
// the records in /save, which the page copies to IndexedDB.
// ---------------------------------------------------------------------------

static std::string FromScript(int which) {
    char buf[4096] = {0};
    EM_ASM(
        {
            var s = "";
            if (typeof process === "object" && process.versions && process.versions.node) {
                var path = require("path");
                if ($0 == 0) {
                    s = path.dirname(path.resolve(process.argv[1] || ".")) + "/";
                } else {
                    // As the desktop: $XDG_DATA_HOME/velmora, or ~/.local/share/velmora.
                    var base = process.env.XDG_DATA_HOME;
                    if (!base) base = process.env.HOME ? process.env.HOME + "/.local/share" : "";
                    if (base) {
                        s = base + "/velmora/";
                        try { require("fs").mkdirSync(s, {recursive: true}); } catch (e) { s = ""; }
                    }
                }
            } else {
                s = $0 == 0 ? "/game/bin/" : "/save/";
            }
            stringToUTF8(s, $1, $2);
        },
        which, buf, static_cast<int>(sizeof buf));
    return buf;
}

std::string ExecutableDir() {
    const std::string d = FromScript(0);
    return d.empty() ? "./" : d;
}

std::string PreferenceDir() { return FromScript(1); }

// No music is synthesised here, so no soundfont is looked for anywhere.
std::string HostSoundfontDir() { return ""; }

// ---------------------------------------------------------------------------
// The pack: a ZIP archive's entries, stored or deflated.
// ---------------------------------------------------------------------------

struct PackEntry {
    uint32_t method, packed, size, local;
};

static std::vector<uint8_t> packBytes;
static std::map<std::string, PackEntry> packEntries;
static std::string searchFolder, rootFolder;

static uint32_t Le(const uint8_t *p, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

static bool ReadWholeFile(const std::string &path, std::vector<uint8_t> &out,
                          uint64_t limit = RESOURCE_LIMIT) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) > limit) return false;
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    out.resize(static_cast<size_t>(st.st_size));
    const bool ok = std::fread(out.data(), 1, out.size(), f) == out.size();
    std::fclose(f);
    if (!ok) out.clear();
    return ok;
}

// Reads the central directory; an archive that does not parse is not searched.
static void OpenPack(const std::string &file) {
    packBytes.clear();
    packEntries.clear();
    std::vector<uint8_t> b;
    if (!ReadWholeFile(file, b, 1u << 28) || b.size() < 22) return;
    size_t end = b.size() - 22;
    const size_t stop = b.size() > 22 + 65535 ? b.size() - 22 - 65535 : 0;
    while (Le(&b[end], 4) != 0x06054b50) {
        if (end == stop) return;
        --end;
    }
    const uint32_t count = Le(&b[end + 10], 2), dirSize = Le(&b[end + 12], 4),
                   dirAt = Le(&b[end + 16], 4);
    if (uint64_t(dirAt) + dirSize > end) return;
    size_t p = dirAt;
    for (uint32_t i = 0; i < count; ++i) {
        if (p + 46 > uint64_t(dirAt) + dirSize || Le(&b[p], 4) != 0x02014b50) return;
        const uint32_t nameLen = Le(&b[p + 28], 2), extra = Le(&b[p + 30], 2), note = Le(&b[p + 32], 2);
        if (p + 46 + nameLen > b.size()) return;
        PackEntry e{Le(&b[p + 10], 2), Le(&b[p + 20], 4), Le(&b[p + 24], 4), Le(&b[p + 42], 4)};
        std::string name(reinterpret_cast<const char *>(&b[p + 46]), nameLen);
        if (!name.empty() && name.back() != '/') packEntries.emplace(name, e);
        p += 46 + size_t(nameLen) + extra + note;
    }
    packBytes = std::move(b);
}

// Deflated entries are inflated by Node's zlib (stb_image's inflate refuses
// some valid streams).  The page has its files in the data folder and needs
// no pack.
static bool Inflate(const char *src, uint32_t packed, uint8_t *dst, uint32_t size) {
    return EM_ASM_INT(
               {
                   if (typeof process !== "object" || !process.versions || !process.versions.node) return 0;
                   try {
                       var out = require("zlib").inflateRawSync(HEAPU8.subarray($0, $0 + $1));
                       if (out.length != $3) return 0;
                       HEAPU8.set(out, $2);
                       return 1;
                   } catch (e) {
                       return 0;
                   }
               },
               src, packed, dst, size) != 0;
}

static bool ReadFromPack(const std::string &path, std::vector<uint8_t> &out) {
    auto it = packEntries.find(path);
    if (it == packEntries.end()) return false;
    const PackEntry &e = it->second;
    if (uint64_t(e.local) + 30 > packBytes.size() || Le(&packBytes[e.local], 4) != 0x04034b50) return false;
    const uint64_t data = uint64_t(e.local) + 30 + Le(&packBytes[e.local + 26], 2) + Le(&packBytes[e.local + 28], 2);
    if (data + e.packed > packBytes.size() || e.size > RESOURCE_LIMIT) return false;
    const char *src = reinterpret_cast<const char *>(&packBytes[data]);
    out.assign(e.size, 0);
    if (e.method == 0 && e.packed == e.size) {
        std::memcpy(out.data(), src, e.size);
        return true;
    }
    if (e.method == 8 && (e.size == 0 || Inflate(src, e.packed, out.data(), e.size))) return true;
    out.clear();
    return false;
}

// ---------------------------------------------------------------------------
// The search path
// ---------------------------------------------------------------------------

bool LookupMount(const std::string &root, const std::string &dir, const std::string &pack) {
    searchFolder = root + dir + "/";
    rootFolder = root;
    OpenPack(root + pack);
    return true;
}

void LookupUnmount() {
    packBytes.clear();
    packEntries.clear();
}

// Game paths stay inside the search path: no absolute path, no "." or ".."
// element, no empty element, no drive letter.
static bool SafePath(const std::string &path) {
    if (path.empty() || path.front() == '/' || path.find(':') != std::string::npos) return false;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t slash = std::min(path.find('/', start), path.size());
        const std::string part = path.substr(start, slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = slash + 1;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Data still on its way to the page
// ---------------------------------------------------------------------------

bool PageFilePending(const char *gamePath) {
    if (!gamePath || !*gamePath) return false;
    std::string p = gamePath;
    std::replace(p.begin(), p.end(), '\\', '/');
    return EM_ASM_INT(
               {
                   var page = typeof Module === "object" && Module.velmoraPage;
                   return page && page.pending && page.pending(UTF8ToString($0)) ? 1 : 0;
               },
               p.c_str()) != 0;
}

void PageWaitFor(const char *gamePath) {
    while (PageFilePending(gamePath)) emscripten_sleep(20);
}

// Pictures the set-up holds before their files are in: a handle with no
// pixels yet, filled in (same object) once the file arrives.  They draw
// nothing the title shows; the first picture the game asks for after the
// set-up waits for them all.
static std::map<TextureData *, std::string> waitingPictures;
static constexpr unsigned WAITING_ID = ~0u;   // "uploaded" while it waits, so its release is seen

void PageFillPictures(bool wait) {
    for (auto it = waitingPictures.begin(); it != waitingPictures.end();) {
        if (wait) PageWaitFor(it->second.c_str());
        if (PageFilePending(it->second.c_str())) {
            ++it;
            continue;
        }
        TextureData *tex = it->first;
        std::string path = it->second;
        std::replace(path.begin(), path.end(), '\\', '/');
        it = waitingPictures.erase(it);
        tex->id = 0;
        std::vector<uint8_t> bytes;
        if (LookupRead(path, bytes) && DecodePng(bytes, *tex)) R_UploadTexture(tex);
    }
}

bool WaitingPicture(TextureData *tex) {
    auto it = waitingPictures.find(tex);
    if (it == waitingPictures.end()) return false;
    tex->id = WAITING_ID;
    return true;
}

void ForgetWaitingPicture(TextureData *tex) { waitingPictures.erase(tex); }

bool LookupRead(const std::string &path, std::vector<uint8_t> &out) {
    out.clear();
    if (!SafePath(path)) return false;
    PageWaitFor(path.c_str());
    return ReadWholeFile(searchFolder + path, out) || ReadFromPack(path, out) ||
           ReadWholeFile(rootFolder + path, out);
}

// The page has no threads to decode pictures ahead on: each is decoded
// when the game asks for it.  One whose file is still on its way is held
// by its handle during the set-up (and filled in as it arrives); after the
// set-up the game waits for it, and for those held before it.
void PreloadPictures() {}
PreloadResult TakePreloaded(const char *path, std::vector<uint8_t> &, TextureData &tex) {
    if (!PageFilePending(path)) return PRELOAD_NONE;
    if (!PageFramesBegun()) {
        waitingPictures[&tex] = path;
        return PRELOAD_PICTURE;
    }
    PageWaitFor(path);
    PageFillPictures(true);
    return PRELOAD_NONE;
}
void PreloadDone() {}
void PreloadStop() {}

// ---------------------------------------------------------------------------
// Pictures
// ---------------------------------------------------------------------------

bool DecodePngPixels(const std::vector<uint8_t> &bytes, TextureData &tex) {
    if (bytes.size() < 8 || bytes.size() > (1u << 28)) return false;
    int w = 0, h = 0, n = 0;
    stbi_uc *px = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 4);
    if (!px) return false;
    tex.width = w;
    tex.height = h;
    tex.rgba.assign(px, px + static_cast<size_t>(w) * h * 4);
    stbi_image_free(px);
    return w > 0 && h > 0;
}

static void AppendBytes(void *context, void *data, int size) {
    auto *v = static_cast<std::vector<uint8_t> *>(context);
    const uint8_t *b = static_cast<const uint8_t *>(data);
    v->insert(v->end(), b, b + size);
}

bool EncodePng(const std::vector<uint8_t> &rgba, int width, int height, std::vector<uint8_t> &png) {
    png.clear();
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) return false;
    // RGB, as the desktop writes it: a screenshot has no transparency.
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i)
        for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = rgba[i * 4 + c];
    return stbi_write_png_to_func(AppendBytes, &png, width, height, 3, rgb.data(), width * 3) && !png.empty();
}
