// The front end end to end: the real program run headless on a demo file,
// its trace read back frame by frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------------------
// A small JSON reader, enough for trace lines.
// ---------------------------------------------------------------------------

struct Json {
    enum Type { Null, Bool, Number, String, Array, Object } type = Null;
    bool b = false;
    double n = 0;
    std::string s;
    std::vector<Json> a;
    std::vector<std::pair<std::string, Json>> o;

    const Json &operator[](const std::string &key) const {
        static const Json none;
        for (const auto &kv : o)
            if (kv.first == key) return kv.second;
        return none;
    }
    const Json &operator[](size_t i) const {
        static const Json none;
        return i < a.size() ? a[i] : none;
    }
    size_t size() const { return type == Array ? a.size() : o.size(); }
    int Int() const { return static_cast<int>(n); }
};

class JsonReader {
public:
    explicit JsonReader(const std::string &text) : t(text) {}
    bool Read(Json &out) {
        ok = true;
        Value(out);
        Space();
        return ok && i == t.size();
    }

private:
    const std::string &t;
    size_t i = 0;
    bool ok = true;

    void Space() {
        while (i < t.size() && (t[i] == ' ' || t[i] == '\n' || t[i] == '\r' || t[i] == '\t')) ++i;
    }
    bool Eat(char c) {
        Space();
        if (i < t.size() && t[i] == c) {
            ++i;
            return true;
        }
        return false;
    }
    void Str(std::string &out) {
        if (!Eat('"')) {
            ok = false;
            return;
        }
        while (i < t.size() && t[i] != '"') {
            if (t[i] == '\\' && i + 1 < t.size()) {
                const char e = t[++i];
                if (e == 'n') out += '\n';
                else if (e == 't') out += '\t';
                else if (e == 'r') out += '\r';
                else if (e == 'u') {
                    out += static_cast<char>(std::stoi(t.substr(i + 1, 4), nullptr, 16));
                    i += 4;
                } else out += e;
                ++i;
            } else {
                out += t[i++];
            }
        }
        if (i >= t.size()) ok = false;
        ++i;
    }
    void Value(Json &v) {
        Space();
        if (!ok || i >= t.size()) {
            ok = false;
            return;
        }
        const char c = t[i];
        if (c == '{') {
            v.type = Json::Object;
            ++i;
            if (Eat('}')) return;
            do {
                std::pair<std::string, Json> kv;
                Space();
                Str(kv.first);
                if (!Eat(':')) ok = false;
                Value(kv.second);
                v.o.push_back(std::move(kv));
            } while (ok && Eat(','));
            if (!Eat('}')) ok = false;
        } else if (c == '[') {
            v.type = Json::Array;
            ++i;
            if (Eat(']')) return;
            do {
                v.a.emplace_back();
                Value(v.a.back());
            } while (ok && Eat(','));
            if (!Eat(']')) ok = false;
        } else if (c == '"') {
            v.type = Json::String;
            Str(v.s);
        } else if (t.compare(i, 4, "true") == 0) {
            v.type = Json::Bool, v.b = true, i += 4;
        } else if (t.compare(i, 5, "false") == 0) {
            v.type = Json::Bool, i += 5;
        } else if (t.compare(i, 4, "null") == 0) {
            i += 4;
        } else {
            char *end = nullptr;
            v.type = Json::Number;
            v.n = std::strtod(t.c_str() + i, &end);
            if (end == t.c_str() + i) ok = false;
            i = static_cast<size_t>(end - t.c_str());
        }
    }
};

// ---------------------------------------------------------------------------
// A headless run in a folder of its own.
// ---------------------------------------------------------------------------

struct RunResult {
    fs::path root;
    int status = -1;
    Json setup, shutdown;
    std::map<int, Json> frames;   // by frame number
    int lastFrame = 0;

    const Json &Frame(int f) const {
        static const Json none;
        auto it = frames.find(f);
        return it == frames.end() ? none : it->second;
    }
};

// Runs the program on tests/demos/<demo> for at most `frames` frames; a
// user.dat is put in the root first when `userDat` is given.
RunResult RunDemo(const std::string &demo, int frames, const std::vector<uint8_t> *userDat = nullptr) {
    RunResult r;
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    r.root = fs::temp_directory_path() /
             ("velmora-scenes-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(r.root);
    fs::create_directories(r.root);
    const fs::path pack = fs::path(VELMORA_BUILD_DIR) / "data.bin";
    if (fs::exists(pack)) fs::create_symlink(pack, r.root / "data.bin");
    if (userDat) {
        std::ofstream f(r.root / "user.dat", std::ios::binary);
        f.write(reinterpret_cast<const char *>(userDat->data()),
                static_cast<std::streamsize>(userDat->size()));
    }
    const fs::path trace = r.root / "trace.jsonl";
    const std::string cmd = std::string("'") + VELMORA_EXE + "' --headless --seed 1 --replay '" +
                            VELMORA_SOURCE_DIR + "/tests/demos/" + demo + "' --trace '" +
                            trace.string() + "' --frames " + std::to_string(frames) +
                            " --root '" + r.root.string() + "'";
    r.status = std::system(cmd.c_str());
    std::ifstream in(trace);
    std::string line;
    while (std::getline(in, line)) {
        Json j;
        if (!JsonReader(line).Read(j)) {
            ADD_FAILURE() << "unreadable trace line: " << line.substr(0, 200);
            continue;
        }
        const std::string &k = j["k"].s;
        if (k == "setup") r.setup = j;
        else if (k == "shutdown") r.shutdown = j;
        else if (k == "frame") {
            const int f = j["f"].Int();
            r.lastFrame = std::max(r.lastFrame, f);
            r.frames[f] = std::move(j);
        }
    }
    return r;
}

// The calls of one trace line with the given name.
std::vector<const Json *> CallsNamed(const Json &line, const std::string &name) {
    std::vector<const Json *> out;
    for (const Json &c : line["calls"].a)
        if (c[0].s == name) out.push_back(&c);
    return out;
}

bool HasCall(const Json &line, const std::string &name, const std::string &arg0 = "") {
    for (const Json *c : CallsNamed(line, name))
        if (arg0.empty() || (*c)[1].s == arg0) return true;
    return false;
}

std::vector<std::string> CallNames(const Json &line) {
    std::vector<std::string> out;
    for (const Json &c : line["calls"].a) out.push_back(c[0].s);
    return out;
}

unsigned QuadAlpha(const Json &q) {
    return static_cast<unsigned>(std::stoul(q["c"].s, nullptr, 16) >> 24);
}

bool Rect(const Json &r, int x, int y, int w, int h) {
    return r[0].Int() == x && r[1].Int() == y && r[2].Int() == w && r[3].Int() == h;
}

std::vector<uint8_t> ReadFile(const fs::path &p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

class ScenesHeadless : public ::testing::Test {
protected:
    void TearDown() override {
        if (!root.empty() && !HasFailure()) fs::remove_all(root);
    }
    RunResult Start(const std::string &demo, int frames, const std::vector<uint8_t> *userDat = nullptr) {
        RunResult r = RunDemo(demo, frames, userDat);
        root = r.root;
        EXPECT_EQ(r.status, 0);
        return r;
    }
    fs::path root;
};

}  // namespace

// The title from the first frame: entry loads, 4 black frames, 32 of fade,
// 16 of menu fade, presses ignored until frame 53, presses just outside the
// hot zone ignored after it, then the fade into the match, the
// introduction and the first match frame.
TEST_F(ScenesHeadless, TitleMenuEdgesIntoAMatch) {
    const RunResult r = Start("title-menu-edges.dem", 172);
    ASSERT_EQ(r.lastFrame, 172);

    const Json &first = r.Frame(1);
    EXPECT_EQ(CallNames(first),
              (std::vector<std::string>{"tex_load", "batch_tex", "bgm_release", "bgm_load", "bgm_play",
                                        "bgm_volume"}));
    EXPECT_TRUE(HasCall(first, "tex_load", "cgrp\\title.png"));
    EXPECT_EQ((*CallsNamed(first, "tex_load")[0])[2].Int(), 14);
    EXPECT_TRUE(HasCall(first, "bgm_load", "csnd\\title.mid"));
    EXPECT_EQ((*CallsNamed(first, "bgm_volume")[0])[2].n, 100.0);

    for (int f = 1; f <= 69; ++f) {
        SCOPED_TRACE("frame " + std::to_string(f));
        const Json &line = r.Frame(f);
        ASSERT_EQ(line["scene"].Int(), 0);
        EXPECT_EQ(line["timer"].Int(), f < 52 ? f : 52);
        const Json &q = line["q"];
        const int t = f - 1;
        if (t <= 3) {
            EXPECT_EQ(q.size(), 0u);
        } else if (t <= 35) {
            ASSERT_EQ(q.size(), 1u);
            EXPECT_EQ(QuadAlpha(q[0]), static_cast<unsigned>(8 * (t - 4)));
            EXPECT_EQ(q[0]["b"].Int(), 1);
        } else {
            ASSERT_EQ(q.size(), 4u);
            for (int i = 1; i <= 3; ++i)
                EXPECT_EQ(QuadAlpha(q[i]), t <= 51 ? 10u * (t - 36) : 160u) << i;
        }
        // No decide sound anywhere before the real click.
        EXPECT_FALSE(HasCall(line, "se_load", "csnd\\decide.wav"));
    }

    const Json &click = r.Frame(70);
    EXPECT_EQ(click["scene"].Int(), 1);
    EXPECT_EQ(click["timer"].Int(), 0);
    EXPECT_TRUE(HasCall(click, "se_load", "csnd\\decide.wav"));

    for (int t = 0; t < 50; ++t) {
        SCOPED_TRACE("fade t " + std::to_string(t));
        const Json &line = r.Frame(71 + t);
        const auto volumes = CallsNamed(line, "bgm_volume");
        ASSERT_GE(volumes.size(), 1u);
        EXPECT_FLOAT_EQ(static_cast<float>((*volumes[0])[2].n),
                        static_cast<float>(100 * (50 - t) * 2 * 0.01));
        const Json &q = line["q"];
        if (t < 16) {
            ASSERT_EQ(q.size(), 4u);
            EXPECT_TRUE(Rect(q[1]["d"], 257, 257, 126, 62));
            EXPECT_EQ(QuadAlpha(q[1]), static_cast<unsigned>(160 - 10 * t));
        } else if (t < 48) {
            ASSERT_EQ(q.size(), 1u);
            EXPECT_EQ(QuadAlpha(q[0]), static_cast<unsigned>(255 - 8 * (t - 16)));
        } else {
            EXPECT_EQ(q.size(), 0u);
        }
        EXPECT_EQ(HasCall(line, "tex_load", "cgrp\\card.png"), t == 47);
        EXPECT_EQ(HasCall(line, "bgm_load", "csnd\\battle.mid"), t == 49);
        EXPECT_EQ(line["scene"].Int(), t == 49 ? 2 : 1);
    }
    const auto cardLoads = CallsNamed(r.Frame(118), "tex_load");
    ASSERT_EQ(cardLoads.size(), 1u);
    const bool cardSheetLoaded = (*cardLoads[0])[3].b;
    const Json &intro0 = r.Frame(120);
    EXPECT_EQ(intro0["timer"].Int(), 50);
    for (int i = 0; i < 54; ++i) EXPECT_EQ(intro0["deck"][i].Int(), i + 1);

    for (int k = 0; k < 50; ++k) {
        const Json &line = r.Frame(121 + k);
        const int timer = 49 - k;
        ASSERT_EQ(line["scene"].Int(), 2) << k;
        EXPECT_EQ(line["timer"].Int(), timer);
        const Json &q = line["q"];
        ASSERT_EQ(q.size(), 6u) << k;
        EXPECT_EQ(q[0]["b"].Int(), 0);
        EXPECT_TRUE(Rect(q[5]["s"], 171, 510, 1, 1));
        EXPECT_EQ(QuadAlpha(q[5]), timer >= 32 ? 255u : 8u * timer) << k;
        // The results come from the card sheet loaded during the fade
        // (when the pack holds it).
        if (cardSheetLoaded) {
            EXPECT_EQ(q[1]["t"].s, "cgrp\\card.png");
        }
    }
    const Json &handOver = r.Frame(171);
    EXPECT_EQ(handOver["scene"].Int(), 3);
    EXPECT_EQ(handOver["timer"].Int(), 32);
    EXPECT_EQ(handOver["phase"].Int(), 0);
    EXPECT_EQ(handOver["q"].size(), 5u);
    EXPECT_EQ(r.Frame(172)["scene"].Int(), 3);
}

// Sliders and the back button through the real input path; the volumes
// chosen reach user.dat at the Escape that ends the run.
TEST_F(ScenesHeadless, OptionsSlidersThenEscape) {
    const RunResult r = Start("options-sliders.dem", 400);
    EXPECT_EQ(r.lastFrame, 112);   // Escape before frame 110: 110, 111, 112

    EXPECT_EQ(r.Frame(53)["scene"].Int(), 6);
    EXPECT_EQ(r.Frame(69)["timer"].Int(), 16);
    const struct {
        int frame;
        int bgm, se;
        int grab0, grab1;
        bool musicVolumeCall;
    } steps[] = {
        {71, 100, 100, 0, 0, false}, {72, 0, 100, 1, 0, true},   {73, 0, 100, 1, 0, true},
        {74, 50, 100, 1, 0, true},   {75, 50, 100, 1, 0, false}, {76, 50, 100, 1, 0, false},
        {77, 50, 100, 1, 0, false},  {78, 100, 100, 1, 0, true}, {80, 13, 100, 1, 0, true},
        {81, 13, 100, 0, 0, true},   {82, 13, 100, 0, 0, false}, {84, 13, 100, 0, 0, false},
        {86, 13, 100, 0, 0, false},  {88, 13, 1, 0, 1, false},   {89, 13, 50, 0, 0, false},
        {90, 13, 50, 0, 0, false},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE("frame " + std::to_string(s.frame));
        const Json &line = r.Frame(s.frame);
        ASSERT_EQ(line["scene"].Int(), 6);
        EXPECT_EQ(line["bgm"].Int(), s.bgm);
        EXPECT_EQ(line["se"].Int(), s.se);
        EXPECT_EQ(line["grab"][0].Int(), s.grab0);
        EXPECT_EQ(line["grab"][1].Int(), s.grab1);
        const auto volumes = CallsNamed(line, "bgm_volume");
        ASSERT_EQ(volumes.size(), s.musicVolumeCall ? 1u : 0u);
        if (s.musicVolumeCall) {
            EXPECT_EQ((*volumes[0])[2].n, s.bgm);
        }
        // The effect slider is heard only on its release.
        EXPECT_EQ(HasCall(line, "se_load", "csnd\\decide.wav"), s.frame == 89);
    }
    const Json &release = r.Frame(89);
    const auto seVolumes = CallsNamed(release, "se_volume");
    ASSERT_EQ(seVolumes.size(), 2u);   // on the effect held, then on cue 1
    for (const Json *c : seVolumes) EXPECT_EQ((*c)[2].n, 50.0);

    EXPECT_EQ(r.Frame(92)["timer"].Int(), 32);
    EXPECT_EQ(r.Frame(106)["timer"].Int(), 18);
    EXPECT_EQ(r.Frame(107)["scene"].Int(), 0);
    EXPECT_EQ(r.Frame(107)["timer"].Int(), 52);
    EXPECT_EQ(r.Frame(108)["q"].size(), 4u);
    EXPECT_TRUE(HasCall(r.Frame(110), "end_app"));

    EXPECT_TRUE(HasCall(r.shutdown, "file_write", "user.dat"));
    const auto writes = CallsNamed(r.shutdown, "file_write");
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ((*writes[0])[2].Int(), 18);
    const auto saved = ReadFile(r.root / "user.dat");
    ASSERT_EQ(saved.size(), 18u);
    EXPECT_EQ(saved[0], 13);
    EXPECT_EQ(saved[1], 50);
}

// With the music at 0 the title music still loads (silently), the options
// reload it when open and release it when left at 0, and the match that
// follows switches no music at all.
TEST_F(ScenesHeadless, MusicAtVolumeZero) {
    std::vector<uint8_t> userDat(18, 0);
    userDat[1] = 100;
    const RunResult r = Start("options-at-volume-zero.dem", 145, &userDat);
    ASSERT_EQ(r.lastFrame, 145);

    const auto firstVolume = CallsNamed(r.Frame(1), "bgm_volume");
    ASSERT_EQ(firstVolume.size(), 1u);
    EXPECT_EQ((*firstVolume[0])[2].n, 0.0);
    EXPECT_TRUE(HasCall(r.Frame(1), "bgm_load", "csnd\\title.mid"));

    EXPECT_EQ(r.Frame(69)["timer"].Int(), 16);
    EXPECT_EQ(CallNames(r.Frame(69)),
              (std::vector<std::string>{"bgm_release", "bgm_load", "bgm_play", "bgm_volume"}));
    EXPECT_TRUE(HasCall(r.Frame(69), "bgm_load", "csnd\\title.mid"));
    EXPECT_EQ((*CallsNamed(r.Frame(69), "bgm_volume")[0])[2].n, 0.0);

    EXPECT_EQ(r.Frame(72)["timer"].Int(), 32);
    EXPECT_TRUE(HasCall(r.Frame(72), "bgm_release"));
    EXPECT_EQ(r.Frame(87)["scene"].Int(), 0);
    EXPECT_EQ(r.Frame(87)["timer"].Int(), 52);

    EXPECT_EQ(r.Frame(90)["scene"].Int(), 1);
    for (int f = 70; f <= 145; ++f) {
        if (f == 72) continue;
        for (const std::string &name : CallNames(r.Frame(f)))
            EXPECT_NE(name.rfind("bgm_", 0), 0u) << "frame " << f << " " << name;
    }
    EXPECT_EQ(r.Frame(140)["scene"].Int(), 2);
    EXPECT_TRUE(HasCall(r.Frame(138), "tex_load", "cgrp\\card.png"));
}

// Quit through the menu: the fade, end_app when its timer reaches 48,
// nothing drawn after it, the two frames the platform still runs, and
// user.dat written.
TEST_F(ScenesHeadless, QuitThroughTheMenu) {
    const RunResult r = Start("quit-through-menu.dem", 400);
    EXPECT_EQ(r.Frame(53)["scene"].Int(), 5);
    for (int t = 0; t < 48; ++t) {
        const Json &line = r.Frame(54 + t);
        EXPECT_EQ(line["q"].size(), t < 16 ? 4u : 1u) << t;
        EXPECT_EQ(HasCall(line, "end_app"), t == 47) << t;
    }
    EXPECT_EQ(r.lastFrame, 103);
    for (int f = 102; f <= 103; ++f) {
        const Json &line = r.Frame(f);
        EXPECT_EQ(line["q"].size(), 0u) << f;
        EXPECT_EQ(line["calls"].size(), 0u) << f;
        EXPECT_EQ(line["scene"].Int(), 5);
        EXPECT_EQ(line["timer"].Int(), 48);
    }
    const auto writes = CallsNamed(r.shutdown, "file_write");
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ((*writes[0])[2].Int(), 18);
    EXPECT_EQ(ReadFile(r.root / "user.dat").size(), 18u);
}

// Escape during the title's fade-in ends the run two frames later with the
// normal save.
TEST_F(ScenesHeadless, EscapeQuits) {
    const RunResult r = Start("escape-quits.dem", 400);
    EXPECT_EQ(r.lastFrame, 32);
    EXPECT_TRUE(HasCall(r.Frame(30), "end_app"));
    EXPECT_EQ(r.Frame(32)["scene"].Int(), 0);
    const auto writes = CallsNamed(r.shutdown, "file_write");
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ((*writes[0])[2].Int(), 18);
    const auto saved = ReadFile(r.root / "user.dat");
    ASSERT_EQ(saved.size(), 18u);
    EXPECT_EQ(saved[0], 100);   // no file before: both volumes at 100
    EXPECT_EQ(saved[1], 100);
}
