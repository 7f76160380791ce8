// trace.cpp -- the JSON Lines trace of a run: setup, one line a frame,
// shutdown.  Calls are gathered as they are made; quads as they are added.
#include "internal.h"
#include "trace.h"
#include "testing.h"
#include "outfile.h"

#include <charconv>
#include <cstdio>

static OutputFile trace;
static bool traceOpen;
static std::vector<std::string> pendingCalls;
static std::vector<QuadRecord> frameQuads;
static bool testRecording;

// A trace whose writing failed goes on gathering (the state is the same
// either way) but writes nothing more.
bool TraceOn() { return traceOpen || testRecording; }

bool TraceOpen(const std::string &file, std::string &err) {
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

// Shortest text that reads back as the same float: exact, and never fewer
// digits than the value needs.
std::string JsonFloat(float v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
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
