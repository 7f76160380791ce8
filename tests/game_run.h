// game_run.h -- runs the real game headless in a folder of its own and reads
// its trace back: the tests' one JSON reader and the run helper.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace json {

// One JSON value of any kind: kind says which field counts, and the other fields keep their
// defaults.
struct Value {
    enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
    bool b = false;
    double n = 0;
    std::string s;
    std::vector<Value> a;
    std::map<std::string, Value> o;

    // Throws std::out_of_range past the end, and for anything that is not an array, since a is
    // then empty.
    const Value &operator[](size_t i) const { return a.at(i); }
    // A missing key gives one shared Null value instead of throwing, so lookups chain:
    // line["calls"].a is simply empty on a line without calls.
    const Value &operator[](const std::string &k) const {
        static const Value none;
        auto it = o.find(k);
        return it == o.end() ? none : it->second;
    }
    bool has(const std::string &k) const { return o.count(k) != 0; }
    // Cuts towards zero, so 37.5 gives 37; a value that is not a number gives 0.
    int i() const { return static_cast<int>(n); }
    size_t size() const { return kind == Array ? a.size() : o.size(); }
    std::vector<int> ints() const {
        std::vector<int> v;
        for (const Value &x : a) v.push_back(x.i());
        return v;
    }
};

// Recursive descent over the text: Any calls itself for nested values, each call leaving p just
// behind what it read. Malformed text ends in an exception.
class Reader {
public:
    explicit Reader(const std::string &text) : t(text) {}
    Value Parse() {
        Value v = Any();
        Space();
        if (p != t.size()) throw std::runtime_error("trailing text");
        return v;
    }

private:
    // Held by reference, so the text must outlive the Reader; json::Parse builds and uses one
    // within a single expression.
    const std::string &t;
    size_t p = 0;
    void Space() {
        while (p < t.size() && (t[p] == ' ' || t[p] == '\n' || t[p] == '\r' || t[p] == '\t')) ++p;
    }
    // Skips white space but does not consume the character returned. Throwing at the end lets
    // callers read t[p] without a check of their own.
    char Peek() {
        Space();
        if (p >= t.size()) throw std::runtime_error("unexpected end");
        return t[p];
    }
    void Expect(char c) {
        if (Peek() != c) throw std::runtime_error(std::string("expected ") + c);
        ++p;
    }
    Value Any() {
        Value v;
        const char c = Peek();
        if (c == '{') {
            v.kind = Value::Object;
            ++p;
            // The comma expression steps over the closing brace, then returns the empty object.
            if (Peek() == '}') return ++p, v;
            for (;;) {
                std::string k = Str();
                Expect(':');
                // A key given twice keeps its last value.
                v.o[k] = Any();
                // After a comma another key must follow: Str expects a quote, so a trailing comma
                // throws.
                if (Peek() == ',') { ++p; continue; }
                Expect('}');
                return v;
            }
        }
        if (c == '[') {
            v.kind = Value::Array;
            ++p;
            if (Peek() == ']') return ++p, v;
            for (;;) {
                v.a.push_back(Any());
                if (Peek() == ',') { ++p; continue; }
                Expect(']');
                return v;
            }
        }
        if (c == '"') {
            v.kind = Value::String;
            v.s = Str();
            return v;
        }
        if (t.compare(p, 4, "true") == 0) { p += 4; v.kind = Value::Bool; v.b = true; return v; }
        if (t.compare(p, 5, "false") == 0) { p += 5; v.kind = Value::Bool; return v; }
        // kind is left alone because Null is its default.
        if (t.compare(p, 4, "null") == 0) { p += 4; return v; }
        size_t end = 0;
        v.kind = Value::Number;
        // Copies at most 40 characters, not the rest of the line, for each number. For "12.25]"
        // end becomes 5, leaving p on the bracket; text that is no number makes stod throw.
        v.n = std::stod(t.substr(p, 40), &end);
        p += end;
        return v;
    }
    std::string Str() {
        Expect('"');
        std::string s;
        // Reads t directly rather than through Peek, which would drop spaces inside the string.
        while (p < t.size() && t[p] != '"') {
            if (t[p] == '\\') {
                ++p;
                const char e = t[p];
                if (e == 'n') s += '\n';
                else if (e == 't') s += '\t';
                else if (e == 'r') s += '\r';
                else if (e == 'u') { s += static_cast<char>(std::stoi(t.substr(p + 1, 4), nullptr, 16)); p += 4; }
                else s += e;
                ++p;
            } else {
                s += t[p++];
            }
        }
        Expect('"');
        return s;
    }
};

inline Value Parse(const std::string &text) { return Reader(text).Parse(); }

}  // namespace json

// A file's bytes ("" when it cannot be read), and a file written whole.
inline std::string ReadFile(const std::filesystem::path &p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

inline void WriteFile(const std::filesystem::path &p, const std::string &bytes) {
    // The temporary stream closes at the end of this statement, so the game started afterwards
    // finds the file complete.
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// The records of a real player (user.dat's 18 bytes): volumes 80 and 60,
// a few results.
inline const std::string &PlayerRecords() {
    static const std::string s = [] {
        // Two single-byte volumes, then eight 16-bit numbers, low byte first: totals 3, 4, 5 and
        // combo records 1, 2, 0, 0, 1.
        const int b[] = {80, 60, 3, 0, 4, 0, 5, 0, 1, 0, 2, 0, 0, 0, 0, 0, 1, 0};
        std::string r;
        for (int v : b) r += static_cast<char>(v);
        return r;
    }();
    return s;
}

// A folder for one run: the pack beside a user.dat of the test's choice.
struct GameRun {
    std::filesystem::path dir;
    // One value per trace line of the latest Run, the setup line at index 0.
    std::vector<json::Value> lines;
    int status = -1;
    std::string err;

    explicit GameRun(const std::string &name) {
        // The process id keeps test programs running side by side apart; within one program, two
        // live runs need different names.
        dir = std::filesystem::temp_directory_path() /
              ("velmora-" + name + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        std::filesystem::copy_file(std::string(VELMORA_BUILD_DIR) + "/data.bin", dir / "data.bin");
    }
    ~GameRun() {
        std::error_code ec;
        // Restores the owner's rights first, since a folder without write permission could not be
        // emptied. Errors go to ec because a destructor must not throw.
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(dir, ec);
    }

    void Write(const std::string &file, const std::string &bytes) const { WriteFile(dir / file, bytes); }
    std::string Read(const std::string &file) const { return ReadFile(dir / file); }

    // Runs the game headless with a demo (text, or none) and reads the trace.
    int Run(const std::string &demo, const std::string &args) {
        // args is appended as it stands, so it can hold several options separated by spaces.
        std::string cmd = std::string(VELMORA_EXE) + " --headless --root " + dir.string() +
                          " --trace " + (dir / "t.jsonl").string() + " " + args;
        if (!demo.empty()) {
            Write("run.dem", demo);
            cmd += " --replay " + (dir / "run.dem").string();
        }
        cmd += " 2>" + (dir / "err.txt").string();
        const int rc = std::system(cmd.c_str());
        status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
        err = Read("err.txt");
        // A second Run replaces the trace, so references obtained from Frame or Shutdown before it
        // no longer hold.
        lines.clear();
        std::ifstream t(dir / "t.jsonl");
        // Without a trace file lines stays empty; a line that is not valid JSON throws out of Run.
        for (std::string line; std::getline(t, line);) lines.push_back(json::Parse(line));
        return status;
    }

    // The frame line of frame f (1-based), or the setup line for 0.
    const json::Value &Frame(int f) const { return lines.at(static_cast<size_t>(f)); }
    // Needs a Run that left at least one line, as back() does not check for an empty vector.
    const json::Value &Shutdown() const { return lines.back(); }

    // The number of the last frame line, 0 when there is none.
    int LastFrame() const {
        int last = 0;
        for (const json::Value &l : lines)
            if (l["k"].s == "frame") last = l["f"].i();
        return last;
    }
};

// The calls of a line whose name is the given one.
inline std::vector<json::Value> CallsNamed(const json::Value &line, const std::string &name) {
    // Each call is an array with its name first, such as ["se_play",0]; matches are copied in
    // trace order.
    std::vector<json::Value> v;
    for (const json::Value &c : line["calls"].a)
        if (c[0].s == name) v.push_back(c);
    return v;
}
