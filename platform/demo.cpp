// demo.cpp -- reading and writing demo files.
//
//   velmora-demo 1
//   seed 12345
//   40 300 290 0 0        frame x y buttons wheel
//   200 key 27
//   300 close
#include "demo.h"
#include "sys.h"
#include "outfile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

// strtoll stops at the first character it can't use and reports overflow only through errno, so
// errno is cleared first and the whole token must be consumed: "12x" fails because end points at
// the x. On failure out keeps its old value.
static bool ParseLong(const std::string &tok, long long lo, long long hi, long long &out) {
    if (tok.empty()) return false;
    errno = 0;
    char *end = nullptr;
    const long long v = std::strtoll(tok.c_str(), &end, 10);
    if (errno || *end || v < lo || v > hi) return false;
    out = v;
    return true;
}

// Below 2147483647, so an accepted frame fits a long even where long has 32 bits, and so does the
// frame after it.
static constexpr long long MAX_FRAME = 2000000000LL;

// Digits with an optional sign: a frame number, if perhaps not one in range.
static bool LooksLikeNumber(const std::string &tok) {
    // Reads tok[0] unchecked, so the token must not be empty; stream extraction in ParseDemo
    // yields none that are. A lone "-" has size 1 and start 1, and is refused.
    const size_t start = (tok[0] == '-' || tok[0] == '+') ? 1 : 0;
    return tok.size() > start && tok.find_first_not_of("0123456789", start) == std::string::npos;
}

// The header must be the first statement; one seed line may follow anywhere after it. Mouse lines
// and events go into separate lists, each in frame order, which the replay relies on as it walks
// them with indexes that only move forward. demo is reset at once, so after a failure it holds
// whatever was parsed before the bad line.
bool ParseDemo(const std::string &file, const std::string &text, Demo &demo, std::string &err) {
    demo = Demo{};
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    bool sawHeader = false;
    long lastFrame = 0;
    // Returns false so that callers can write "return fail(...)"; lineNo is captured by reference
    // and gives the line being read at that moment.
    auto fail = [&](const std::string &what) {
        err = file + ":" + std::to_string(lineNo) + ": " + what;
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        // Cut before the NUL check and the split, so a comment may hold anything and a line with
        // only a comment counts as blank.
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        // A NUL would end a number early ("3\0" would read as 3).
        if (line.find('\0') != std::string::npos) return fail("NUL byte in a statement");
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
        if (!ParseLong(tok[0], 1, MAX_FRAME, frame)) {
            if (LooksLikeNumber(tok[0]))
                return fail("frame " + tok[0] + " out of range (1 to " + std::to_string(MAX_FRAME) + ")");
            return fail("unknown statement \"" + tok[0] + "\"");
        }
        // Equal frames pass, so a key and a mouse line can share one. Of several mouse lines for
        // the same frame, the replay keeps the last.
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
            // A bit mask: 1 left, 2 right, 4 middle, so 5 means left and middle together.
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

// No recording comes near this: an hour of input changing every frame is
// about 4 MB.  A larger file (or a pipe that goes on) is not read further.
static constexpr size_t DEMO_LIMIT = 16u << 20;

bool LoadDemo(const std::string &file, Demo &demo, std::string &err) {
    // Regular files and pipes only: a device such as /dev/zero never ends.
    struct stat st;
    if (stat(file.c_str(), &st) != 0) {
        err = file + ": cannot open demo file (" + std::strerror(errno) + ")";
        return false;
    }
    if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode)) {
        err = file + ": not a demo file (neither a regular file nor a pipe)";
        return false;
    }
    const std::string tooLarge = file + ": not a demo file (larger than 16 MB)";
    // The early size test means something only for a regular file; a pipe's length is unknown
    // until it is read, so the loop below counts as well.
    if (S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) > DEMO_LIMIT) {
        err = tooLarge;
        return false;
    }
    const int fd = HostOpenRead(file);
    if (fd < 0) {
        err = file + ": cannot open demo file (" + std::strerror(errno) + ")";
        return false;
    }
    std::string text;
    char buf[65536];
    bool ok = true;
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        // A signal can interrupt read before any data arrives; that is retried and must be tested
        // before the general error branch.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            err = file + ": cannot read demo file (" + std::strerror(errno) + ")";
            ok = false;
            break;
        }
        if (n == 0) break;
        // Tested before appending, so text never grows past the limit; exactly 16777216 bytes are
        // still accepted.
        if (text.size() + static_cast<size_t>(n) > DEMO_LIMIT) {
            err = tooLarge;
            ok = false;
            break;
        }
        text.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    // After a failed read the parser is not run, so demo stays as the caller passed it.
    return ok && ParseDemo(file, text, demo, err);
}

// ---------------------------------------------------------------------------
// Recording
// ---------------------------------------------------------------------------

static std::string recorded;
// All zeros, matching the pointer state a replay starts from, so a mouse still at zero needs no
// line.
static DemoMouse lastRecorded{0, 0, 0, 0, 0};

// Writes a line only when something differs from the last one written; the replay holds the old
// values in between. A pointer that moves at frame 40 and then rests until 90 gives one line for
// 40.
void RecordMouse(long frame, int32_t x, int32_t y, int32_t buttons, int32_t wheel) {
    const DemoMouse &p = lastRecorded;
    if (x == p.x && y == p.y && buttons == p.buttons && wheel == p.wheel) return;
    lastRecorded = {frame, x, y, buttons, wheel};
    recorded += std::to_string(frame) + " " + std::to_string(x) + " " + std::to_string(y) + " " +
                std::to_string(buttons) + " " + std::to_string(wheel) + "\n";
}

// Events are never merged, unlike mouse states. Calls to both recorders must come in rising or
// equal frame order, since lines are appended as they arrive and ParseDemo refuses a step back.
void RecordEvent(long frame, DemoEventType type, uint32_t key) {
    recorded += std::to_string(frame) + (type == DEMO_KEY ? " key " + std::to_string(key) : std::string(" close")) + "\n";
}

// The recording's file is opened when the run starts, so a name that
// cannot be written is refused before the run, not after it.
static OutputFile recording;

bool OpenRecording(const std::string &file, std::string &err) { return OutputOpen(recording, file, err); }

bool WriteRecording(const std::string &file, uint32_t seed) {
    // Opens the file here if OpenRecording has not already done so under this name; the reason for
    // a failure is dropped and the caller sees only false.
    if (!recording.file || recording.path != file) {
        std::string err;
        if (!OutputOpen(recording, file, err)) return false;
    }
    // The seed is known only at the end, so the header is put in front of the collected lines
    // here.
    const std::string text = "velmora-demo 1\nseed " + std::to_string(seed) + "\n" + recorded;
    const bool ok = OutputWrite(recording, text.data(), text.size());
    // OutputClose stands first so that it runs even when the write failed.
    return OutputClose(recording) && ok;
}

void AbandonRecording(bool discard) {
    if (discard) OutputDiscard(recording);
    else OutputAbandon(recording);
}
