// window_cfg.cpp -- velmora.cfg, the window's own settings: a few
// "key = value" lines beside user.dat, read when the window opens and
// written when it closes.  The game never sees them.
#include "internal.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Turns the window's settings into text and back, and keeps one copy of them in memory. Both
// W_FirstStart and W_LoadSettings go through Load, which reads the file at most once per run and
// passes its text to ParseWindowSettings. W_SaveSettings replaces that copy, then writes the
// output of FormatWindowSettings to a temporary file and renames it over the old one. In headless
// mode the file is neither read nor written.
static const char CFG_NAME[] = "velmora.cfg";

// Anything longer than this is not a settings file of ours: the first
// 64 KB are read, the rest ignored.
static const size_t CFG_MAX_BYTES = 64 * 1024;

static std::string Trim(const std::string &s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
    return s.substr(a, b - a);
}

// A whole decimal number within [lo, hi], or false.
static bool WholeNumber(const std::string &text, long lo, long hi, int *out) {
    // Nine digits at most, so the value fits an int and strtol cannot overflow. Signs fail the
    // digit test below, so "-1" is refused.
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    const long v = std::strtol(text.c_str(), nullptr, 10);
    if (v < lo || v > hi) return false;
    *out = static_cast<int>(v);
    return true;
}

static bool Flag(const std::string &text, bool *out) {
    if (text == "1" || text == "yes" || text == "true" || text == "on") return *out = true, true;
    if (text == "0" || text == "no" || text == "false" || text == "off") return *out = false, true;
    return false;
}

// "smooth" is what every file written so far says: the sharp scaling.
static const char *const SCALING_NAMES[] = {"smooth", "bilinear", "integer"};

static bool ScalingNamed(const std::string &text, WindowScaling *out) {
    for (int i = 0; i < 3; ++i)
        if (text == SCALING_NAMES[i]) return *out = static_cast<WindowScaling>(i), true;
    return false;
}

int ParseWindowSettings(const std::string &text, WindowSettings *out) {
    WindowSettings s;
    int used = 0;
    int width = 0, height = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = Trim(line.substr(0, eq)), value = Trim(line.substr(eq + 1));
        int n = 0;
        bool b = false;
        if (key == "width" && WholeNumber(value, WINDOW_MIN_W, WINDOW_MAX_SIDE, &n)) {
            width = n;
        } else if (key == "height" && WholeNumber(value, WINDOW_MIN_H, WINDOW_MAX_SIDE, &n)) {
            height = n;
        } else if (key == "fullscreen" && Flag(value, &b)) {
            s.fullscreen = b;
        } else if (key == "scaling" && ScalingNamed(value, &s.scaling)) {
        } else if (key == "display" && WholeNumber(value, 0, 63, &n)) {
            s.display = n;
        } else {
            continue;
        }
        ++used;
    }
    // A size is a pair: half of one means the default size.
    if (width && height) {
        s.width = width;
        s.height = height;
    }
    *out = s;
    return used;
}

std::string FormatWindowSettings(const WindowSettings &s) {
    std::string t = "# Velmora's window, rewritten each time the game ends.\n";
    // Written within the range the reader takes: a size beyond it would be
    // read back as no size at all.
    if (s.width && s.height) {
        auto within = [](int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; };
        t += "width = " + std::to_string(within(s.width, WINDOW_MIN_W, WINDOW_MAX_SIDE)) + "\n";
        t += "height = " + std::to_string(within(s.height, WINDOW_MIN_H, WINDOW_MAX_SIDE)) + "\n";
    }
    t += std::string("fullscreen = ") + (s.fullscreen ? "1" : "0") + "\n";
    t += std::string("scaling = ") + SCALING_NAMES[s.scaling] + "\n";
    if (s.display >= 0) t += "display = " + std::to_string(s.display) + "\n";
    return t;
}

// ---------------------------------------------------------------------------
// The file
// ---------------------------------------------------------------------------

static bool loaded, existed;
static WindowSettings current;

static void Load() {
    if (loaded) return;
    loaded = true;
    current = WindowSettings{};
    if (g_opt.headless) return;
    const std::string path = UserFilePath(CFG_NAME);
    if (path.empty()) return;
    RemoveStaleTemporaries(path);
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return;
    // Any file of that name counts as "not the first start", even one we
    // cannot read: its settings are then the defaults.
    existed = true;
    if (!S_ISREG(st.st_mode)) return;
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) return;
    std::string text(CFG_MAX_BYTES, '\0');
    text.resize(std::fread(&text[0], 1, CFG_MAX_BYTES, f));
    std::fclose(f);
    ParseWindowSettings(text, &current);
}

bool W_FirstStart() {
    Load();
    // Saving does not change existed, so the answer stays the same for the whole run once Load has
    // run.
    return !g_opt.headless && !existed;
}

WindowSettings W_LoadSettings() {
    Load();
    return current;
}

// Best effort: a settings file that cannot be saved (a full disk, made
// read-only by the user) stays as it was, with one line; the run's status
// is the records' and the outputs'.
bool W_SaveSettings(const WindowSettings &s) {
    if (g_opt.headless) return false;
    current = s;
    const std::string path = UserFilePath(CFG_NAME);
    if (path.empty()) return false;
    const std::string text = FormatWindowSettings(s);
    std::string why;
    const SaveResult r = SaveFile(path, text.data(), text.size(), &why);
    if (r == SAVE_IN_PLACE) std::fprintf(stderr, "velmora: %s: %s\n", path.c_str(), why.c_str());
    else if (r == SAVE_READ_ONLY) std::fprintf(stderr, "velmora: did not save %s: %s\n", path.c_str(), why.c_str());
    else if (r == SAVE_FAILED) std::fprintf(stderr, "velmora: could not save %s (%s)\n", path.c_str(), why.c_str());
    return r == SAVE_DONE || r == SAVE_IN_PLACE;
}
