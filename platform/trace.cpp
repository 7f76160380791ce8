// trace.cpp -- the JSON Lines trace of a run: setup, one line a frame,
// shutdown.  Calls are gathered as they are made; quads as they are added.
#include "internal.h"
#include "trace.h"
#include "testing.h"
#include "outfile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static OutputFile trace;
static bool traceOpen;
static std::vector<std::string> pendingCalls;
static std::vector<QuadRecord> frameQuads;
static bool testRecording;
static bool gatheringAhead;   // asked for, its file not open yet

// A trace whose writing failed goes on gathering (the state is the same
// either way) but writes nothing more.
bool TraceOn() { return traceOpen || testRecording || gatheringAhead; }

void TraceGatherAhead() { gatheringAhead = true; }

bool TraceOpen(const std::string &file, std::string &err) {
    gatheringAhead = false;
    traceOpen = OutputOpen(trace, file, err);
    return traceOpen;
}

bool TraceClose() {
    if (!traceOpen) return true;
    traceOpen = false;
    return OutputClose(trace);
}

void TraceAbandon() {
    OutputAbandon(trace);
    traceOpen = false;
}

void TraceDiscard() {
    gatheringAhead = false;
    OutputDiscard(trace);
    traceOpen = false;
}

void TraceCall(const std::string &jsonArray) {
    if (TraceOn()) pendingCalls.push_back(jsonArray);
}

std::string JsonString(const char *s) {
    if (!s) return "null";
    std::string out = "\"";
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(s); *p; ++p) {
        switch (*p) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (*p < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", *p);
                out += buf;
            } else {
                out += static_cast<char>(*p);
            }
        }
    }
    return out + "\"";
}

// Shortest text that reads back as the same float, written as printf would
// write it with %f or %e, whichever is shorter (%f on a tie): what
// std::to_chars writes.  Libraries without to_chars for float get the same
// text from snprintf and strtof.
std::string ShortestFloatText(float v) {
    if (std::isnan(v)) return std::signbit(v) ? "-nan" : "nan";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    if (v == 0) return std::signbit(v) ? "-0" : "0";
    const std::string sign = v < 0 ? "-" : "";
    const double a = std::fabs(static_cast<double>(v));
    std::string digits;
    int exp10 = 0;   // the value is 0.d1d2d3... x 10^(exp10 + 1)
    for (int p = 1; p <= 9 && digits.empty(); ++p) {
        // The correctly rounded p digits are the nearest of their length; when
        // they miss (the float's interval is lopsided at a power of two), the
        // neighbour on the other side of the value may still hit.
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.*e", p - 1, a);
        char *e = std::strchr(buf, 'e');
        std::string d(buf, e);
        d.erase(std::remove(d.begin(), d.end(), '.'), d.end());
        const int x = std::atoi(e + 1);
        long long n = std::atoll(d.c_str());
        long long lo = 1, hi = 10;
        for (int i = 1; i < p; ++i) lo *= 10, hi *= 10;
        auto text = [&](long long m, int ex) {
            char t[48];
            std::snprintf(t, sizeof t, "%llde%d", m, ex - (p - 1));
            return std::string(t);
        };
        auto hits = [&](long long m, int ex) {
            return std::strtof(text(m, ex).c_str(), nullptr) == static_cast<float>(a);
        };
        long long m = n;
        int ex = x;
        bool found = hits(m, ex);
        if (!found) {
            const bool below = std::strtod(text(n, x).c_str(), nullptr) < a;
            m = below ? n + 1 : n - 1;
            if (m >= hi) m = lo, ++ex;
            if (m < lo) m = hi - 1, --ex;
            found = m > 0 && hits(m, ex);
        }
        if (found) {
            digits = std::to_string(m);
            exp10 = ex;
        }
    }
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int nd = static_cast<int>(digits.size());

    std::string fixed;
    if (exp10 >= 0) {
        if (exp10 + 1 >= nd) {
            // A whole number too long for its shortest digits is written in
            // full, exactly, as to_chars does.
            char buf[48];
            std::snprintf(buf, sizeof buf, "%.0f", a);
            fixed = buf;
        } else fixed = digits.substr(0, exp10 + 1) + "." + digits.substr(exp10 + 1);
    } else {
        fixed = "0." + std::string(-exp10 - 1, '0') + digits;
    }
    std::string sci = digits.substr(0, 1);
    if (nd > 1) sci += "." + digits.substr(1);
    char ebuf[16];
    std::snprintf(ebuf, sizeof ebuf, "e%c%02d", exp10 < 0 ? '-' : '+', std::abs(exp10));
    sci += ebuf;
    return sign + (fixed.size() <= sci.size() ? fixed : sci);
}

std::string JsonFloat(float v) {
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
#else
    return ShortestFloatText(v);
#endif
}

void TraceQuad(const QuadRecord &q) {
    if (TraceOn()) frameQuads.push_back(q);
}

void TraceBatchDrawn(int batch, const char *texPath) {
    // A batch's quads show the texture bound when it is drawn.
    for (QuadRecord &q : frameQuads)
        if (q.batch == batch) q.texture = texPath ? texPath : "";
}

static void AppendQuad(std::string &out, const QuadRecord &q) {
    out += "{\"b\":" + std::to_string(q.batch) + ",\"t\":";
    if (q.texture.empty()) out += "null";   // no texture
    else out += JsonString(q.texture.c_str());
    out += ",\"d\":[" + JsonFloat(q.d.x) + "," + JsonFloat(q.d.y) + "," + JsonFloat(q.d.w) + "," +
           JsonFloat(q.d.h) + "],\"s\":[" + JsonFloat(q.s.x) + "," + JsonFloat(q.s.y) + "," +
           JsonFloat(q.s.w) + "," + JsonFloat(q.s.h) + "],\"c\":\"";
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08x", q.argb);
    out += buf;
    out += "\"";
    if (q.kind == 1) out += ",\"a\":" + std::to_string(q.angle[0]);
    if (q.kind == 3)
        out += ",\"a3\":[" + std::to_string(q.angle[0]) + "," + std::to_string(q.angle[1]) + "," +
               std::to_string(q.angle[2]) + "]";
    out += "}";
}

static void WriteLine(const char *kind, long frame, bool withQuads, int drop1, int drop2) {
    if (!traceOpen) {
        pendingCalls.clear();
        frameQuads.clear();
        return;
    }
    std::string line = "{\"k\":\"";
    line += kind;
    line += "\"";
    if (frame > 0) line += ",\"f\":" + std::to_string(frame);
    line += ",\"calls\":[";
    for (size_t i = 0; i < pendingCalls.size(); ++i) {
        if (i) line += ",";
        line += pendingCalls[i];
    }
    line += "]";
    if (withQuads) {
        line += ",\"q\":[";
        for (size_t i = 0; i < frameQuads.size(); ++i) {
            if (i) line += ",";
            AppendQuad(line, frameQuads[i]);
        }
        line += "],\"drop\":[" + std::to_string(drop1) + "," + std::to_string(drop2) + "]";
    }
    AppendTraceState(line);
    line += "}\n";
    OutputWrite(trace, line.data(), line.size());
    pendingCalls.clear();
    frameQuads.clear();
}

void TraceSetupLine() { WriteLine("setup", 0, false, 0, 0); }
void TraceFrameLine(long frame, int drop1, int drop2) { WriteLine("frame", frame, true, drop1, drop2); }
void TraceShutdownLine() { WriteLine("shutdown", 0, false, 0, 0); }

// ---------------------------------------------------------------------------
// What tests see
// ---------------------------------------------------------------------------

const std::vector<QuadRecord> &TestQuads() {
    testRecording = true;
    return frameQuads;
}
void TestClearQuads() {
    testRecording = true;
    frameQuads.clear();
}
const std::vector<std::string> &TestCalls() {
    testRecording = true;
    return pendingCalls;
}
void TestClearCalls() {
    testRecording = true;
    pendingCalls.clear();
}
