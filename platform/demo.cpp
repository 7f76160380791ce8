// demo.cpp -- reading and writing demo files.
//
//   velmora-demo 1
//   seed 12345
//   40 300 290 0 0        frame x y buttons wheel
//   200 key 27
//   300 close
#include "demo.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

static bool ParseLong(const std::string &tok, long long lo, long long hi, long long &out) {
    if (tok.empty()) return false;
    errno = 0;
    char *end = nullptr;
    const long long v = std::strtoll(tok.c_str(), &end, 10);
    if (errno || *end || v < lo || v > hi) return false;
    out = v;
    return true;
}

bool ParseDemo(const std::string &file, const std::string &text, Demo &demo, std::string &err) {
    demo = Demo{};
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    bool sawHeader = false;
    long lastFrame = 0;
    auto fail = [&](const std::string &what) {
        err = file + ":" + std::to_string(lineNo) + ": " + what;
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream ls(line);
        std::vector<std::string> tok;
        for (std::string t; ls >> t;) tok.push_back(t);
        if (tok.empty()) continue;
        long long v[4];
        if (!sawHeader) {
            if (tok.size() != 2 || tok[0] != "velmora-demo") return fail("expected \"velmora-demo 1\"");
            if (tok[1] != "1") return fail("unsupported demo version " + tok[1]);
            sawHeader = true;
            continue;
        }
        if (tok[0] == "seed") {
            if (tok.size() != 2 || !ParseLong(tok[1], 0, 4294967295LL, v[0]))
                return fail("seed needs one number from 0 to 4294967295");
            if (demo.hasSeed) return fail("second seed statement");
            demo.hasSeed = true;
            demo.seed = static_cast<uint32_t>(v[0]);
            continue;
        }
        long long frame;
        if (!ParseLong(tok[0], 1, 2000000000LL, frame)) return fail("unknown statement \"" + tok[0] + "\"");
        if (frame < lastFrame) return fail("frame " + tok[0] + " comes after frame " + std::to_string(lastFrame));
        lastFrame = static_cast<long>(frame);
        if (tok.size() >= 2 && tok[1] == "key") {
            if (tok.size() != 3 || !ParseLong(tok[2], 0, 65535, v[0]))
                return fail("key needs one key code from 0 to 65535");
            demo.events.push_back({lastFrame, DEMO_KEY, static_cast<uint32_t>(v[0])});
        } else if (tok.size() >= 2 && tok[1] == "close") {
            if (tok.size() != 2) return fail("close takes nothing more");
            demo.events.push_back({lastFrame, DEMO_CLOSE, 0});
        } else {
            if (tok.size() != 5) return fail("a mouse line is: frame x y buttons wheel");
            if (!ParseLong(tok[1], -1000000, 1000000, v[0]) || !ParseLong(tok[2], -1000000, 1000000, v[1]))
                return fail("pointer position out of range");
            if (!ParseLong(tok[3], 0, 7, v[2])) return fail("buttons must be 0 to 7");
            if (!ParseLong(tok[4], -2147483647LL - 1, 2147483647LL, v[3])) return fail("wheel out of range");
            demo.mouse.push_back({lastFrame, static_cast<int32_t>(v[0]), static_cast<int32_t>(v[1]),
                                  static_cast<int32_t>(v[2]), static_cast<int32_t>(v[3])});
        }
    }
    if (!sawHeader) {
        lineNo = lineNo ? lineNo : 1;
        return fail("empty demo: expected \"velmora-demo 1\"");
    }
    demo.lastFrame = lastFrame;
    return true;
}

bool LoadDemo(const std::string &file, Demo &demo, std::string &err) {
    std::ifstream f(file, std::ios::binary);
    if (!f) {
        err = file + ": cannot open demo file";
        return false;
    }
    std::stringstream ss;
    ss << f.rdbuf();
    return ParseDemo(file, ss.str(), demo, err);
}

// ---------------------------------------------------------------------------
// Recording
// ---------------------------------------------------------------------------

static std::string recorded;
static DemoMouse lastRecorded{0, 0, 0, 0, 0};

void RecordMouse(long frame, int32_t x, int32_t y, int32_t buttons, int32_t wheel) {
    const DemoMouse &p = lastRecorded;
    if (x == p.x && y == p.y && buttons == p.buttons && wheel == p.wheel) return;
    lastRecorded = {frame, x, y, buttons, wheel};
    recorded += std::to_string(frame) + " " + std::to_string(x) + " " + std::to_string(y) + " " +
                std::to_string(buttons) + " " + std::to_string(wheel) + "\n";
}

void RecordEvent(long frame, DemoEventType type, uint32_t key) {
    recorded += std::to_string(frame) + (type == DEMO_KEY ? " key " + std::to_string(key) : std::string(" close")) + "\n";
}

bool WriteRecording(const std::string &file, uint32_t seed) {
    FILE *f = std::fopen(file.c_str(), "wb");
    if (!f) return false;
    std::string text = "velmora-demo 1\nseed " + std::to_string(seed) + "\n" + recorded;
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}
