// Sound effects and music, driven through the platform calls headless with
// the mix written to a WAV file that the tests read back.
#include "platform/internal.h"
#include "platform/snd_local.h"
#include "platform/testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using snd::Limit;

namespace {

constexpr int kBlock = 735;   // sample frames per game frame
using Bytes = std::vector<uint8_t>;

// ---------------------------------------------------------------------------
// Fixture files, made here
// ---------------------------------------------------------------------------

void Le(Bytes &b, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void Be(Bytes &b, uint32_t v, int n) {
    for (int i = n - 1; i >= 0; --i) b.push_back(uint8_t(v >> (8 * i)));
}

// A PCM WAV from interleaved samples (8-bit samples are unsigned).
Bytes Wav(int rate, int channels, int bits, const std::vector<int> &samples) {
    Bytes b;
    const uint32_t data = uint32_t(samples.size() * bits / 8);
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    Le(b, 36 + data, 4);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Le(b, 16, 4);
    Le(b, 1, 2);
    Le(b, channels, 2);
    Le(b, rate, 4);
    Le(b, rate * channels * bits / 8, 4);
    Le(b, channels * bits / 8, 2);
    Le(b, bits, 2);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    Le(b, data, 4);
    for (int s : samples) Le(b, uint32_t(s), bits / 8);
    return b;
}

// The stereo effect most tests play: 0.1 s at 44100 Hz whose left sample i
// is 1000 + 100 * (i % 50) and right the negative, so that positions show.
std::vector<int> Ramp(int frames) {
    std::vector<int> s;
    for (int i = 0; i < frames; ++i) {
        s.push_back(1000 + 100 * (i % 50));
        s.push_back(-(1000 + 100 * (i % 50)));
    }
    return s;
}

void Var(Bytes &b, uint32_t v) {
    uint8_t tmp[4];
    int n = 0;
    do tmp[n++] = v & 0x7F; while ((v >>= 7) && n < 4);
    while (n--) b.push_back(uint8_t(tmp[n] | (n ? 0x80 : 0)));
}

struct Ev {
    uint32_t tick;          // absolute
    std::vector<uint8_t> msg;
};

// A track chunk from events with absolute ticks, end of track at endTick.
Bytes Track(const std::vector<Ev> &evs, uint32_t endTick) {
    Bytes body;
    uint32_t last = 0;
    for (const Ev &e : evs) {
        Var(body, e.tick - last);
        last = e.tick;
        body.insert(body.end(), e.msg.begin(), e.msg.end());
    }
    Var(body, endTick - last);
    body.insert(body.end(), {0xFF, 0x2F, 0x00});
    Bytes b = {'M', 'T', 'r', 'k'};
    Be(b, uint32_t(body.size()), 4);
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

Bytes Midi(int format, int division, const std::vector<Bytes> &tracks) {
    Bytes b = {'M', 'T', 'h', 'd'};
    Be(b, 6, 4);
    Be(b, format, 2);
    Be(b, uint32_t(tracks.size()), 2);
    Be(b, uint32_t(division), 2);
    for (const Bytes &t : tracks) b.insert(b.end(), t.begin(), t.end());
    return b;
}

// A square lead (quick to start and to stop, even while held) on channel 0,
// reverb and chorus sends off so that rests are silent.  At 480 ticks a
// quarter and 120 a minute, 960 ticks are one second.
std::vector<Ev> LeadSetup() {
    return {{0, {0xC0, 80}}, {0, {0xB0, 7, 127}}, {0, {0xB0, 91, 0}}, {0, {0xB0, 93, 0}}};
}

// A chord held for the whole second of the piece, note-offs on the last tick.
Bytes HeldChord() {
    std::vector<Ev> e = LeadSetup();
    for (uint8_t k : {60, 64, 67}) e.push_back({0, {0x90, k, 127}});
    for (uint8_t k : {60, 64, 67}) e.push_back({960, {0x80, k, 0}});
    return Midi(0, 480, {Track(e, 960)});
}

// Half a second: a note for a quarter of a second, then a rest.
Bytes NoteRest() {
    std::vector<Ev> e = LeadSetup();
    e.push_back({0, {0x90, 67, 127}});
    e.push_back({240, {0x80, 67, 0}});
    return Midi(0, 480, {Track(e, 480)});
}

bool SoundfontPresent() {
    std::error_code ec;
    if (const char *env = std::getenv("VELMORA_SOUNDFONT"); env && fs::is_regular_file(env, ec))
        return true;
    for (const auto &f : fs::directory_iterator("/usr/share/sounds/sf2", ec))
        if (f.path().extension() == ".sf2") return true;
    return false;
}

#define NEED_SOUNDFONT()                                                                  \
    if (!SoundfontPresent())                                                              \
    GTEST_SKIP() << "no soundfont: install timgm6mb-soundfont or set VELMORA_SOUNDFONT"

// ---------------------------------------------------------------------------
// Runs
// ---------------------------------------------------------------------------

class Audio : public ::testing::Test {
protected:
    // Fixture files live in a folder of their own under the resource root
    // and are found through the lookup's bare-path step.  With the variable
    // VELMORA_KEEP_TEST_AUDIO set the folder and the mixes stay, for listening.
    static void SetUpTestSuite() {
        if (g_opt.root.empty()) g_opt.root = VELMORA_BUILD_DIR;
        // The levels and onsets below are those of TimGM6mb's square lead;
        // the system's default soundfont may be another one.
        const char *tim = "/usr/share/sounds/sf2/TimGM6mb.sf2";
        if (!std::getenv("VELMORA_SOUNDFONT") && fs::exists(tim)) setenv("VELMORA_SOUNDFONT", tim, 1);
        dir = RootDir() + "test-audio-" + std::to_string(getpid()) + "/";
        fs::create_directories(dir);
        Put("ramp.wav", Wav(44100, 2, 16, Ramp(4410)));
        Put("mono8.wav", Wav(22050, 1, 8, std::vector<int>(2205, 200)));
        Put("mono16.wav", Wav(11025, 1, 16, std::vector<int>(1103, 8000)));
        Put("held.mid", HeldChord());
        Put("note-rest.mid", NoteRest());
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        if (!std::getenv("VELMORA_KEEP_TEST_AUDIO")) fs::remove_all(dir, ec);
    }
    static void Put(const std::string &name, const Bytes &b) {
        std::ofstream(dir + name, std::ios::binary)
            .write(reinterpret_cast<const char *>(b.data()), std::streamsize(b.size()));
    }
    static std::string Game(const std::string &name) {
        return "test-audio-" + std::to_string(getpid()) + "\\" + name;
    }

    void SetUp() override { saved = g_opt; }
    void TearDown() override {
        A_Shutdown();
        g_opt = saved;
        if (!out.empty() && !std::getenv("VELMORA_KEEP_TEST_AUDIO")) fs::remove(out);
    }

    // Starts the mixer headless, writing to a file when record.
    void Start(bool record = true) {
        g_opt.headless = true;
        out = record ? dir + "mix-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                           ".wav"
                     : "";
        g_opt.audioOut = out;
        A_Init(true);
    }
    // Ends the run and reads the WAV back, checking its header.
    std::vector<int16_t> Finish() {
        A_Shutdown();
        std::ifstream f(out, std::ios::binary);
        Bytes b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        auto u32 = [&](size_t at) {
            return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
                   uint32_t(b[at + 3]) << 24;
        };
        EXPECT_GE(b.size(), 44u);
        if (b.size() < 44) return {};
        EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
        EXPECT_EQ(u32(4), b.size() - 8);
        EXPECT_EQ(u32(24), 44100u);
        EXPECT_EQ(u32(22) & 0xFFFF, 2u);            // channels
        EXPECT_EQ(u32(34) & 0xFFFF, 16u);           // bits
        EXPECT_EQ(u32(40), b.size() - 44);
        std::vector<int16_t> s((b.size() - 44) / 2);
        if (!s.empty()) std::memcpy(s.data(), b.data() + 44, s.size() * 2);
        return s;
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) A_HeadlessFrame();
    }

    static inline std::string dir;
    PlatformOptions saved;
    std::string out;
};

// Samples of game frame f (1-based) of a mix.
std::vector<int16_t> Block(const std::vector<int16_t> &mix, int f) {
    const size_t from = size_t(f - 1) * kBlock * 2;
    if (from + kBlock * 2 > mix.size()) return {};
    return {mix.begin() + from, mix.begin() + from + kBlock * 2};
}

bool Silent(const std::vector<int16_t> &s) {
    return std::all_of(s.begin(), s.end(), [](int16_t v) { return v == 0; });
}

double Rms(const std::vector<int16_t> &s, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
    return std::sqrt(sum / double(to - from));
}

// The loudest left sample of every window of 220 sample frames (5 ms).
std::vector<int> Peaks(const std::vector<int16_t> &s) {
    std::vector<int> peaks;
    for (size_t at = 0; at + 440 <= s.size(); at += 440) {
        int peak = 0;
        for (size_t i = at; i < at + 440; i += 2) peak = std::max(peak, std::abs(int(s[i])));
        peaks.push_back(peak);
    }
    return peaks;
}

}  // namespace

// ---------------------------------------------------------------------------
// Slots
// ---------------------------------------------------------------------------

struct SlotKind {
    const char *name, *file;
    int32_t (*load)(const char *, int);
    void (*release)(int32_t);
    int flags;
    bool music;
};

TEST_F(Audio, SlotsLowestFreeReleaseAndLimit) {
    const SlotKind kinds[] = {
        {"effects", "ramp.wav", LunaSound::CreateFromFile, LunaSound::Release, 0, false},
        {"music", "held.mid", LunaMusic::CreateFromMidi, LunaMusic::Release, 1, true},
    };
    Start(false);
    for (const SlotKind &k : kinds) {
        SCOPED_TRACE(k.name);
        if (k.music && !SoundfontPresent()) continue;
        const std::string path = Game(k.file);
        for (int i = 0; i < 64; ++i) ASSERT_EQ(k.load(path.c_str(), k.flags), i);
        EXPECT_EQ(k.load(path.c_str(), k.flags), -1) << "a 65th load";
        k.release(17);
        k.release(5);
        k.release(5);    // already free
        k.release(-1);
        k.release(64);   // no such slot
        EXPECT_EQ(k.load(path.c_str(), k.flags), 5);
        EXPECT_EQ(k.load(path.c_str(), k.flags), 17);
        EXPECT_EQ(k.load(path.c_str(), k.flags), -1);
        for (int i = 0; i < 64; ++i) k.release(i);
        EXPECT_EQ(k.load(path.c_str(), k.flags), 0);
        k.release(0);
    }
    // Operations on -1 and on a free slot do nothing, and nothing breaks.
    SetSoundVolume(-1, 50);
    PlaySoundEffect(-1, 0, 0);
    SetSoundVolume(3, 50);
    PlaySoundEffect(3, 0, 0);
    PlayMusic(-1);
    SetMusicVolume(-1, 50);
    PlayMusic(3);
    SetMusicVolume(3, 50);
    Frames(2);   // no file: returns at once
}

TEST_F(Audio, TraceCallsAlsoForMinusOne) {
    Start(false);
    TestClearCalls();
    const std::string wav = Game("ramp.wav"), mid = Game("held.mid");
    const int32_t se = LunaSound::CreateFromFile(wav.c_str(), 0);
    ASSERT_EQ(se, 0);
    SetSoundVolume(se, 37.5f);
    PlaySoundEffect(se, 0, 0);
    LunaSound::Release(se);
    EXPECT_EQ(LunaSound::CreateFromFile("csnd\\no-such.wav", 0), -1);
    SetSoundVolume(-1, 100);
    PlaySoundEffect(-1, 0, 0);
    LunaSound::Release(-1);
    EXPECT_EQ(LunaMusic::CreateFromMidi("csnd\\no-such.mid", 1), -1);
    SetMusicVolume(-1, 12.25f);
    PlayMusic(-1);
    LunaMusic::Release(-1);
    const std::string dirJson = "test-audio-" + std::to_string(getpid()) + "\\\\";
    const std::vector<std::string> want = {
        "[\"se_load\",\"" + dirJson + "ramp.wav\",0]",
        "[\"se_volume\",0,37.5]",
        "[\"se_play\",0]",
        "[\"se_release\",0]",
        "[\"se_load\",\"csnd\\\\no-such.wav\",-1]",
        "[\"se_volume\",-1,100]",
        "[\"se_play\",-1]",
        "[\"se_release\",-1]",
        "[\"bgm_load\",\"csnd\\\\no-such.mid\",-1]",
        "[\"bgm_volume\",-1,12.25]",
        "[\"bgm_play\",-1]",
        "[\"bgm_release\",-1]",
    };
    EXPECT_EQ(TestCalls(), want);
    if (SoundfontPresent()) {
        TestClearCalls();
        const int32_t m = LunaMusic::CreateFromMidi(mid.c_str(), 1);
        EXPECT_EQ(TestCalls(), std::vector<std::string>{"[\"bgm_load\",\"" + dirJson +
                                                        "held.mid\"," + std::to_string(m) + "]"});
        EXPECT_EQ(m, 0);
    }
}

// ---------------------------------------------------------------------------
// Effects
// ---------------------------------------------------------------------------

TEST_F(Audio, EffectSoundsInTheFrameItIsPlayed) {
    Start();
    const std::string path = Game("ramp.wav");
    const int32_t h = LunaSound::CreateFromFile(path.c_str(), 0);
    ASSERT_GE(h, 0);
    Frames(2);
    PlaySoundEffect(h, 0, 0);   // during frame 3
    Frames(1);
    std::vector<int16_t> mix = Finish();
    EXPECT_TRUE(Silent(Block(mix, 1)));
    EXPECT_TRUE(Silent(Block(mix, 2)));
    const std::vector<int16_t> b = Block(mix, 3);
    ASSERT_FALSE(b.empty());
    for (int i : {0, 1, 49, 50, 734}) {
        EXPECT_EQ(b[2 * i], 1000 + 100 * (i % 50)) << "frame " << i;
        EXPECT_EQ(b[2 * i + 1], -(1000 + 100 * (i % 50))) << "frame " << i;
    }
}

TEST_F(Audio, EffectVolumeReplayAndRelease) {
    Start();
    const std::string path = Game("ramp.wav");
    const int32_t h = LunaSound::CreateFromFile(path.c_str(), 0);
    ASSERT_GE(h, 0);
    const struct {
        float volume;
        double gain;
    } volumes[] = {{100, 1}, {50, 0.5}, {250, 1}, {0, 0}, {-20, 0}, {12.5f, 0.125}};
    for (const auto &v : volumes) {   // one frame each
        SetSoundVolume(h, v.volume);
        PlaySoundEffect(h, 0, 0);
        Frames(1);
    }
    // 0.1 s lasts 6 frames: played in frame 7 and again in frame 9, it starts
    // over in frame 9, sounds on through frame 14 and has ended in 15.
    SetSoundVolume(h, 100);
    PlaySoundEffect(h, 0, 0);
    Frames(2);
    PlaySoundEffect(h, 0, 0);
    Frames(7);
    PlaySoundEffect(h, 0, 0);   // frame 16, released at once
    LunaSound::Release(h);
    Frames(1);
    std::vector<int16_t> mix = Finish();
    for (int f = 1; f <= 6; ++f) {
        const std::vector<int16_t> b = Block(mix, f);
        for (int i : {0, 10, 734})
            EXPECT_NEAR(b[2 * i], std::lround((1000 + 100 * (i % 50)) * volumes[f - 1].gain), 1)
                << "volume " << volumes[f - 1].volume << ", sample " << i;
    }
    EXPECT_EQ(Block(mix, 9)[0], 1000) << "the replay starts over";
    EXPECT_EQ(Block(mix, 9), Block(mix, 7));
    EXPECT_EQ(Block(mix, 14)[2 * 734], 1000 + 100 * (4409 % 50));
    EXPECT_TRUE(Silent(Block(mix, 15))) << "0.1 s after the replay it has ended";
    EXPECT_TRUE(Silent(Block(mix, 16))) << "release stops it";
}

TEST_F(Audio, EffectsOfOtherFormatsAreConverted) {
    const struct {
        const char *file;
        int frames;   // the length at 44100 Hz
    } cases[] = {{"mono8.wav", 4410}, {"mono16.wav", 4412}};
    Start();
    for (const auto &c : cases) {
        const std::string path = Game(c.file);
        const int32_t h = LunaSound::CreateFromFile(path.c_str(), 0);
        EXPECT_GE(h, 0) << c.file;
        PlaySoundEffect(h, 0, 0);
        Frames(8);
        LunaSound::Release(h);
    }
    std::vector<int16_t> mix = Finish();
    for (size_t n = 0; n < 2; ++n) {
        SCOPED_TRACE(cases[n].file);
        // Count the frames that sound; both channels carry the mono signal.
        const size_t from = n * 8 * kBlock;
        int sounding = 0;
        for (size_t i = from; i < from + 8 * kBlock; ++i) {
            if (mix[2 * i] != 0) ++sounding;
            EXPECT_EQ(mix[2 * i], mix[2 * i + 1]);
        }
        EXPECT_NEAR(sounding, cases[n].frames, 40);
    }
    // 8-bit 200 is (200 - 128) / 128 of full scale.
    EXPECT_NEAR(mix[2 * 2000], 72 * 256, 300);
    EXPECT_NEAR(mix[2 * (8 * kBlock + 2000)], 8000, 100);
}

// The conversion to 16-bit stereo, to the sample: the game's effects are
// 16-bit mono at 44100 Hz, and every mix it writes depends on how a mono
// sample becomes two (times 32767/32768, rounded; the last (2 x frames)
// mod 8 samples cut towards zero, -1 to -32768).  16-bit stereo at the
// output rate is taken as it is.  Other encodings come out at the level
// they stand for.
TEST(WavDecoder, SamplesComeOutExactly) {
    auto decode = [](const Bytes &b) {
        snd::Effect e;
        EXPECT_TRUE(snd::DecodeWav(b, true, e, "test.wav"));
        return e.pcm;
    };
    // Five mono frames: ten output samples, the last two cut.
    const std::vector<int16_t> mono = decode(Wav(44100, 1, 16, {-32768, 1000, -1000, 32767, -32768}));
    EXPECT_EQ(mono, (std::vector<int16_t>{-32767, -32767, 1000, 1000, -1000, -1000, 32766, 32766, -32768, -32768}));
    const std::vector<int16_t> stereo = decode(Wav(44100, 2, 16, {-32768, 1000, 7, -7}));
    EXPECT_EQ(stereo, (std::vector<int16_t>{-32768, 1000, 7, -7}));

    // The same level in each encoding: a quarter of full scale, eight frames.
    auto withFormat = [](Bytes b, int tag, int bits) {
        b[20] = uint8_t(tag);
        b[34] = uint8_t(bits);
        return b;
    };
    Bytes f32 = Wav(44100, 1, 32, std::vector<int>(8, 0));
    for (size_t i = 0; i < 8; ++i) {
        const float q = 0.25f;
        std::memcpy(&f32[44 + 4 * i], &q, 4);
    }
    const struct {
        const char *name;
        Bytes bytes;
    } cases[] = {
        {"8-bit", Wav(44100, 1, 8, std::vector<int>(8, 160))},
        {"24-bit", Wav(44100, 1, 24, std::vector<int>(8, 0x200000))},
        {"32-bit", Wav(44100, 1, 32, std::vector<int>(8, 0x20000000))},
        {"float", withFormat(f32, 3, 32)},
    };
    for (const auto &c : cases) {
        const std::vector<int16_t> pcm = decode(c.bytes);
        ASSERT_EQ(pcm.size(), 16u) << c.name;
        EXPECT_NEAR(pcm[0], 8192, 1) << c.name;
        EXPECT_EQ(pcm[0], pcm[1]) << c.name;
    }
    snd::Effect e;
    EXPECT_FALSE(snd::DecodeWav(withFormat(Wav(44100, 1, 16, {1, 2}), 2, 16), true, e, "adpcm.wav"))
        << "an encoding that is not decoded is refused";
    EXPECT_FALSE(snd::DecodeWav(Wav(44100, 3, 16, {1, 2, 3}), true, e, "three.wav")) << "more than two channels";
}

// The end of the mix: up to -3 dBFS (23197) a sample is only rounded;
// above it the curve bends smoothly and stays under full scale however
// loud the sum.
TEST(Limiter, KneeAndCeiling) {
    for (float x : {0.0f, 0.4f, -0.6f, 1000.0f, -12345.0f, 23196.0f, 23197.0f, -23197.0f})
        EXPECT_EQ(Limit(x), std::lrint(x)) << x;
    int16_t last = Limit(23197.0f);
    for (float x = 23198.0f; x < 200000.0f; x *= 1.01f) {
        const int16_t y = Limit(x);
        EXPECT_GE(y, last) << x;
        EXPECT_LT(y, 32767) << x;
        EXPECT_LE(y, std::lrint(x)) << x;
        EXPECT_EQ(Limit(-x), -y) << x;
        last = y;
    }
    EXPECT_NEAR(Limit(23300.0f), 23300, 2) << "no corner at the knee";
    EXPECT_GT(Limit(1e9f), 31900);
}

TEST_F(Audio, LoudSumsAreLimitedQuietOnesUntouched) {
    Put("loud.wav", Wav(44100, 2, 16, std::vector<int>(2 * 2205, 20000)));
    Start();
    const std::string path = Game("loud.wav");
    const int32_t a = LunaSound::CreateFromFile(path.c_str(), 0);
    const int32_t b = LunaSound::CreateFromFile(path.c_str(), 0);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    PlaySoundEffect(a, 0, 0);
    Frames(1);   // 20000 alone
    PlaySoundEffect(a, 0, 0);
    PlaySoundEffect(b, 0, 0);
    Frames(1);   // 40000 summed
    std::vector<int16_t> mix = Finish();
    const std::vector<int16_t> alone = Block(mix, 1), both = Block(mix, 2);
    ASSERT_FALSE(both.empty());
    EXPECT_TRUE(std::all_of(alone.begin(), alone.end(), [](int16_t v) { return v == 20000; }));
    EXPECT_TRUE(std::all_of(both.begin(), both.end(), [&](int16_t v) { return v == Limit(40000.0f); }));
    EXPECT_GT(both[0], 29000);
    EXPECT_LT(both[0], 32767);
}

// A process that ends by exit() without A_Shutdown, as on a lost display,
// with the loader thread and the device's thread running: it is gone at
// once, never held up by a destructor waiting on a thread.  And A_Shutdown
// itself may be called again and again.
TEST_F(Audio, ExitWithThreadsRunningNeverHangs) {
    NEED_SOUNDFONT();
    for (bool shutdownFirst : {false, true}) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            g_opt.headless = false;
            g_opt.audioOut.clear();
            A_Init(false);
            const std::string path = Game("held.mid");
            PlayMusic(LunaMusic::CreateFromMidi(path.c_str(), 1));
            PlaySoundEffect(LunaSound::CreateFromFile(Game("ramp.wav").c_str(), 0), 0, 0);
            usleep(100 * 1000);
            if (shutdownFirst) {
                A_Shutdown();
                A_Shutdown();
            }
            std::exit(0);
        }
        int status = -1;
        for (int waited = 0; waited < 150 && waitpid(child, &status, WNOHANG) == 0; ++waited)
            usleep(100 * 1000);
        if (waitpid(child, &status, WNOHANG) == 0) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            ADD_FAILURE() << "still running 15 s after exit()" << (shutdownFirst ? " (after A_Shutdown)" : "");
            continue;
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "status " << status << (shutdownFirst ? " (after A_Shutdown)" : "");
    }
}

// ---------------------------------------------------------------------------
// Broken files
// ---------------------------------------------------------------------------

TEST_F(Audio, BrokenFilesGiveMinusOne) {
    Bytes random(600);
    uint32_t x = 12345;
    for (uint8_t &b : random) b = uint8_t((x = x * 1103515245u + 12345u) >> 16);
    Bytes wav = Wav(44100, 2, 16, Ramp(1000));
    Bytes cutWav(wav.begin(), wav.begin() + 44 + 1000);
    Bytes badFmt = wav;
    badFmt[22] = 0;   // no channels
    Bytes mid = NoteRest();
    Bytes cutMid(mid.begin(), mid.end() - 5);
    Bytes headerOnly(mid.begin(), mid.begin() + 14);
    Bytes noStatus = Midi(0, 96, {Track({{0, {0x40, 0x40}}}, 10)});
    Bytes longVar = Midi(0, 96, {{'M', 'T', 'r', 'k', 0, 0, 0, 8, 0x81, 0x81, 0x81, 0x81, 0x01,
                                  0xFF, 0x2F, 0x00}});
    Bytes systemByte = Midi(0, 96, {Track({{0, {0xF2, 0x10, 0x10}}}, 10)});
    Bytes highData = Midi(0, 96, {Track({{0, {0x90, 0x90, 0x40}}}, 10)});
    Bytes twoTracksOneGiven = mid;
    twoTracksOneGiven[11] = 2;
    Bytes badFormat = mid;
    badFormat[9] = 3;

    const struct {
        const char *name;
        const Bytes *bytes;
        bool music;
    } cases[] = {
        {"empty.wav", nullptr, false},        {"random.wav", &random, false},
        {"cut.wav", &cutWav, false},          {"bad-fmt.wav", &badFmt, false},
        {"midi-as.wav", &mid, false},         {"empty.mid", nullptr, true},
        {"random.mid", &random, true},        {"cut.mid", &cutMid, true},
        {"header-only.mid", &headerOnly, true}, {"no-status.mid", &noStatus, true},
        {"long-var.mid", &longVar, true},     {"system-byte.mid", &systemByte, true},
        {"high-data.mid", &highData, true},   {"missing-track.mid", &twoTracksOneGiven, true},
        {"format-3.mid", &badFormat, true},   {"wav-as.mid", &wav, true},
    };
    const Bytes none;
    for (const auto &c : cases) Put(c.name, c.bytes ? *c.bytes : none);
    for (bool record : {false, true}) {
        Start(record);
        for (const auto &c : cases) {
            const std::string path = Game(c.name);
            const int32_t h = c.music ? LunaMusic::CreateFromMidi(path.c_str(), 1)
                                      : LunaSound::CreateFromFile(path.c_str(), 0);
            EXPECT_EQ(h, -1) << c.name << (record ? " (recording)" : "");
        }
        EXPECT_EQ(LunaSound::CreateFromFile(nullptr, 0), -1);
        EXPECT_EQ(LunaMusic::CreateFromMidi(nullptr, 1), -1);
        EXPECT_EQ(LunaMusic::CreateFromMidi("test-audio\\missing.mid", 1), -1);
        A_Shutdown();
    }
}

// Files that are well formed but would cost far more than their size: an
// effect sampled at 1 Hz is 44100 times larger converted, a piece with
// thousands of notes at one instant stalls the mixer while they go out.
// Refused with the same handle whether or not the sound is kept.
TEST_F(Audio, CostlyFilesAreRefused) {
    auto notesAtOnce = [](int n) {
        std::vector<Ev> e;
        for (int i = 0; i < n; ++i) e.push_back({0, {0x90, uint8_t(i % 128), 1}});
        return Midi(0, 480, {Track(e, 960)});
    };
    const struct {
        const char *name;
        Bytes bytes;
        bool music, loads;
    } cases[] = {
        {"1hz.wav", Wav(1, 1, 8, std::vector<int>(4000, 128)), false, false},
        {"3999hz.wav", Wav(3999, 1, 8, std::vector<int>(400, 128)), false, false},
        {"4000hz.wav", Wav(4000, 1, 8, std::vector<int>(400, 128)), false, true},
        {"59s.wav", Wav(4000, 1, 8, std::vector<int>(4000 * 59, 128)), false, true},
        {"61s.wav", Wav(4000, 1, 8, std::vector<int>(4000 * 61, 128)), false, false},
        {"512-at-once.mid", notesAtOnce(512), true, true},
        {"513-at-once.mid", notesAtOnce(513), true, false},
    };
    for (const auto &c : cases) Put(c.name, c.bytes);
    for (bool record : {false, true}) {
        Start(record);
        for (const auto &c : cases) {
            if (c.music && !SoundfontPresent()) continue;
            const std::string path = Game(c.name);
            const int32_t h = c.music ? LunaMusic::CreateFromMidi(path.c_str(), 1)
                                      : LunaSound::CreateFromFile(path.c_str(), 0);
            EXPECT_EQ(h >= 0, c.loads) << c.name << (record ? " (recording)" : "");
            if (h >= 0) c.music ? LunaMusic::Release(h) : LunaSound::Release(h);
        }
        A_Shutdown();
    }
}

// The parser alone, on bytes: the caps on events, and where they stop it.
TEST(MidiParser, EventCaps) {
    auto spread = [](size_t n, uint32_t ticksApart) {
        std::vector<Ev> e;
        for (size_t i = 0; i < n; ++i)
            e.push_back({uint32_t(i / 2) * ticksApart, {uint8_t(i % 2 ? 0x80 : 0x90), 60, 64}});
        return Midi(0, 480, {Track(e, uint32_t(n / 2 + 1) * ticksApart)});
    };
    const struct {
        const char *what;
        Bytes bytes;
        MidiResult result;
    } cases[] = {
        {"a note a tick, as many as a piece may have", spread(kMidiMaxEvents, 1), kMidiOk},
        {"one more than a piece may have", spread(kMidiMaxEvents + 2, 1), kMidiTooMany},
        {"ten times more, stopped while reading", spread(10 * kMidiMaxEvents, 1), kMidiTooMany},
        {"two events an instant", spread(1000, 48), kMidiOk},
        {"two thousand at one tick", spread(2000, 0), kMidiTooDense},
    };
    for (const auto &c : cases) {
        MidiSong song;
        EXPECT_EQ(MidiParse(c.bytes.data(), c.bytes.size(), song), c.result) << c.what;
        EXPECT_EQ(song.events.empty(), c.result != kMidiOk) << c.what;
    }
}

TEST_F(Audio, MidiVariantsLoad) {
    NEED_SOUNDFONT();
    std::vector<Ev> notes = {{0, {0x90, 60, 100}}, {0, {62, 100}}, {96, {0x80, 60, 0}},
                             {96, {62, 0}}};   // running status
    std::vector<Ev> meta = {{0, {0xFF, 0x51, 3, 0x07, 0xA1, 0x20}},   // tempo
                            {0, {0xFF, 0x03, 4, 'n', 'a', 'm', 'e'}},
                            {0, {0xF0, 5, 0x7E, 0x7F, 0x09, 0x01, 0xF7}}};   // GM on
    Bytes extraChunk = Midi(0, 96, {Track(notes, 96)});
    const Bytes junk = {'X', 'F', 'I', 'R', 0, 0, 0, 2, 1, 2};
    extraChunk.insert(extraChunk.begin() + 14, junk.begin(), junk.end());
    const struct {
        const char *name;
        Bytes bytes;
    } cases[] = {
        {"format1.mid", Midi(1, 96, {Track(meta, 0), Track(notes, 96)})},
        {"smpte.mid", Midi(0, 0xE728, {Track(notes, 96)})},   // 25 fps, 40 a frame
        {"smpte-2997.mid", Midi(0, 0xE350, {Track(notes, 96)})},
        {"unknown-chunk.mid", extraChunk},
        {"only-end.mid", Midi(0, 96, {Track({}, 0)})},
    };
    Start();
    for (const auto &c : cases) {
        Put(c.name, c.bytes);
        const std::string path = Game(c.name);
        const int32_t h = LunaMusic::CreateFromMidi(path.c_str(), 1);
        EXPECT_GE(h, 0) << c.name;
        PlayMusic(h);
        Frames(20);
        LunaMusic::Release(h);
    }
    std::vector<int16_t> mix = Finish();
    EXPECT_GT(Rms(mix, 0, 20 * kBlock * 2), 10) << "the format 1 piece sounds";
}

// ---------------------------------------------------------------------------
// Music
// ---------------------------------------------------------------------------

TEST_F(Audio, MusicVolumeIsAttenuationInHundredthsOfADecibel) {
    NEED_SOUNDFONT();
    const std::string path = Game("held.mid");
    double rms[3] = {};
    const float volumes[3] = {100, 50, 0};
    for (int n = 0; n < 3; ++n) {
        Start();
        const int32_t h = LunaMusic::CreateFromMidi(path.c_str(), 1);
        ASSERT_GE(h, 0);
        PlayMusic(h);
        SetMusicVolume(h, volumes[n]);
        Frames(90);
        LunaMusic::Release(h);
        Frames(1);
        std::vector<int16_t> mix = Finish();
        rms[n] = Rms(mix, 10 * kBlock * 2, 90 * kBlock * 2);
        EXPECT_TRUE(Silent(Block(mix, 91))) << "release stops the piece at once";
        if (volumes[n] == 0) {
            EXPECT_TRUE(Silent(mix)) << "volume 0 is silence";
        }
    }
    ASSERT_GT(rms[0], 300) << "the piece is heard at 100";
    EXPECT_NEAR(20 * std::log10(rms[1] / rms[0]), -25.0, 1.0);
}

TEST_F(Audio, MusicVolumeChangesGlideWithoutClicks) {
    NEED_SOUNDFONT();
    const std::string path = Game("held.mid");
    // The largest step between neighbouring samples, held at 100 and with
    // the volume switched between 100 and 10 in every frame.
    int steps[2] = {};
    std::vector<int16_t> mixes[2];
    for (int n = 0; n < 2; ++n) {
        Start();
        const int32_t h = LunaMusic::CreateFromMidi(path.c_str(), 1);
        PlayMusic(h);
        SetMusicVolume(h, 100);
        for (int f = 1; f <= 50; ++f) {
            if (n == 1 && f > 10) SetMusicVolume(h, f % 2 ? 100 : 10);
            Frames(1);
        }
        SetMusicVolume(h, 0);
        Frames(2);
        mixes[n] = Finish();
        for (size_t i = 2 * 10 * kBlock; i + 2 < 2 * 50 * kBlock; ++i)
            steps[n] = std::max(steps[n], std::abs(mixes[n][i + 2] - mixes[n][i]));
    }
    EXPECT_LE(steps[1], steps[0] + 100);
    // Down to 0: the block of the change fades (the start still sounds, the
    // last 10 ms are silent) and the next one is silent.
    const std::vector<int16_t> fade = Block(mixes[0], 51);
    EXPECT_GT(Rms(fade, 0, 64), Rms(Block(mixes[0], 50), 0, kBlock * 2) / 4);
    EXPECT_TRUE(Silent({fade.end() - 441 * 2, fade.end()}));
    EXPECT_TRUE(Silent(Block(mixes[0], 52)));
}

TEST_F(Audio, MusicRepeatsWithoutAGap) {
    NEED_SOUNDFONT();
    std::vector<int16_t> mixes[2];
    const char *files[2] = {"note-rest.mid", "held.mid"};
    for (int n = 0; n < 2; ++n) {
        Start();
        const std::string path = Game(files[n]);
        const int32_t h = LunaMusic::CreateFromMidi(path.c_str(), 1);
        PlayMusic(h);
        Frames(5 * 60);
        mixes[n] = Finish();
    }
    // Half a second of note and rest: every pass strikes its note exactly
    // half a second after the one before (to the synth's 64-frame block).
    const std::vector<int> rest = Peaks(mixes[0]);
    const int top = *std::max_element(rest.begin(), rest.end());
    std::vector<size_t> onsets;
    for (size_t w = 10; w < rest.size(); ++w)
        if (rest[w] > top / 2 &&
            std::all_of(rest.begin() + long(w) - 10, rest.begin() + long(w),
                        [&](int p) { return p < top / 6; }))
            onsets.push_back(w);
    ASSERT_EQ(onsets.size(), 9u) << "one onset in each of passes 2 to 10";
    for (size_t k = 0; k < onsets.size(); ++k) {
        // Where in its window the note starts: the first loud sample.
        size_t at = onsets[k] * 440;
        while (std::abs(int(mixes[0][at])) < top / 4) at += 2;
        EXPECT_NEAR(double(at / 2), double((k + 1) * 22050), 64 + 60) << "pass " << k + 2;
    }
    // A chord held through the whole second: no drop-out where one pass runs
    // into the next (the chord's own beating dips by half at most).
    const std::vector<int> held = Peaks(mixes[1]);
    std::vector<int> sorted(held.begin() + 20, held.end());
    std::sort(sorted.begin(), sorted.end());
    const int median = sorted[sorted.size() / 2];
    for (size_t w = 20; w < held.size(); ++w)
        EXPECT_GT(held[w], median / 4) << "at sample frame " << w * 220;
}

// While nobody hears (no device), the mixer is moved on in time instead of
// rendering: an effect runs out unheard, and the music is where it would
// have been, looping as it would, and goes on from there.
TEST_F(Audio, UnheardTimeMovesTheMusicOn) {
    NEED_SOUNDFONT();
    Start();
    const int32_t h = LunaMusic::CreateFromMidi(Game("note-rest.mid").c_str(), 1);
    const int32_t e = LunaSound::CreateFromFile(Game("ramp.wav").c_str(), 0);
    ASSERT_GE(h, 0);
    ASSERT_GE(e, 0);
    PlayMusic(h);
    PlaySoundEffect(e, 0, 0);
    Frames(1);   // the note sounds, the effect too: 735 frames of each
    const int64_t pass = 22050, into = 5000;
    snd::Lock();
    snd::Advance(3 * pass + into - kBlock);   // three passes and a bit, unheard
    snd::Unlock();
    EXPECT_EQ(snd::pieces[h].pos, into);
    EXPECT_EQ(snd::pieces[h].next, 5u) << "the set-up and the note-on are behind, the note-off ahead";
    EXPECT_FALSE(snd::effects[e].playing) << "0.1 s of effect has run out";
    Frames(30);
    EXPECT_EQ(snd::pieces[h].pos, (into + 30 * kBlock) % pass) << "and the music goes on from there";
    std::vector<int16_t> mix = Finish();
    ASSERT_GE(mix.size(), size_t(31 * kBlock * 2));
    EXPECT_FALSE(Silent(Block(mix, 1)));
    // What the synth had rendered ahead (its 64-frame block) is cut off,
    // then silence: the note that began unheard is not heard...
    const std::vector<int16_t> after(mix.begin() + 2 * (kBlock + 64), mix.begin() + 4 * kBlock);
    EXPECT_LE(Rms(after, 0, after.size()), 2.0) << "the note that began unheard is not heard";
    // ... and the next pass's note comes on time.
    int top = 0;
    for (int16_t v : mix) top = std::max(top, std::abs(int(v)));
    size_t at = kBlock + 64;
    while (at < mix.size() / 2 && std::abs(int(mix[2 * at])) < top / 4) ++at;
    EXPECT_NEAR(double(at), double(kBlock + pass - into), 64 + 60) << "the next pass's note on time";
}

// Music held at volume 0 for more than a second is moved on instead of
// rendered, as when nobody hears; a shorter silence keeps its notes.  The
// chord of held.mid starts every pass (one second) and sounds through it.
TEST_F(Audio, MusicHeldAtZeroIsMovedOnUnrendered) {
    NEED_SOUNDFONT();
    struct Case {
        int silentFrames;      // at volume 0 from the start, then 100
        bool heardAtOnce;      // the chord sounding then is heard
    };
    for (const Case c : {Case{30, true}, Case{150, false}}) {
        SCOPED_TRACE(c.silentFrames);
        Start();
        const int32_t h = LunaMusic::CreateFromMidi(Game("held.mid").c_str(), 1);
        ASSERT_GE(h, 0);
        PlayMusic(h);
        SetMusicVolume(h, 0);
        Frames(c.silentFrames);
        EXPECT_EQ(snd::pieces[h].pos, int64_t(c.silentFrames) * kBlock % 44100);
        SetMusicVolume(h, 100);
        Frames(200 - c.silentFrames);
        std::vector<int16_t> mix = Finish();
        ASSERT_EQ(mix.size(), size_t(200 * kBlock * 2));
        EXPECT_TRUE(Silent({mix.begin(), mix.begin() + 2 * c.silentFrames * kBlock}));
        // The rest of the pass, from two frames after the change: the chord
        // (about 10,000), or at most the faint end of the reverb that was
        // ringing when the rendering stopped.
        const size_t from = 2 * (c.silentFrames + 2) * kBlock, to = 2 * 180 * kBlock;
        if (c.heardAtOnce)
            EXPECT_GT(Rms(mix, from, from + 2 * 10 * kBlock), 3000);
        else
            EXPECT_LE(Rms(mix, from, to), 100.0) << "the chord that began unrendered is not heard";
        // The next pass starts at 3 s (frame 181) on time either way.
        EXPECT_GT(Rms(mix, 2 * 181 * kBlock, 2 * 191 * kBlock), 3000);
    }
}

// The device lets each synth render ahead of what is heard, in larger
// pieces than a callback asks for.  What each callback hears is the same
// to the sample: the volume applies as the frames are heard and a pass
// runs into the next.  A restart in the middle of what was rendered ahead
// is heard from the callback after it; only the reverb still ringing then
// is that of the music rendered ahead instead of the music heard.
TEST_F(Audio, RenderingAheadHearsTheSame) {
    NEED_SOUNDFONT();
    constexpr int kCallback = 2048;   // the device's buffer
    constexpr int kRestart = 8;       // a third of a second in: the rest after the note
    // Callback k (from 1): the volume glides down before the 3rd, the
    // piece starts again before the 8th and runs into its second pass
    // (half a second each) in the 18th.
    std::vector<int16_t> mixes[2];
    for (int ahead = 0; ahead < 2; ++ahead) {
        Start();
        const int32_t h = LunaMusic::CreateFromMidi(Game("note-rest.mid").c_str(), 1);
        ASSERT_GE(h, 0);
        PlayMusic(h);
        std::vector<int16_t> &mix = mixes[ahead];
        mix.resize(size_t(20 * kCallback * 2));
        for (int k = 1; k <= 20; ++k) {
            if (k == 3) SetMusicVolume(h, 40);
            if (k == kRestart) PlayMusic(h);
            snd::Lock();
            snd::Mix(mix.data() + size_t(k - 1) * kCallback * 2, kCallback, ahead != 0);
            snd::Unlock();
        }
        EXPECT_EQ(snd::pieces[h].pos, 13 * kCallback - 22050) << "the piece's place is what is heard";
        Finish();
    }
    const size_t restart = size_t(kRestart - 1) * kCallback * 2;
    EXPECT_TRUE(std::equal(mixes[0].begin(), mixes[0].begin() + long(restart), mixes[1].begin()));
    std::vector<int16_t> diff(mixes[0].size() - restart);
    for (size_t i = 0; i < diff.size(); ++i) diff[i] = int16_t(mixes[1][restart + i] - mixes[0][restart + i]);
    const double heard = Rms(mixes[0], restart, mixes[0].size());
    EXPECT_GT(heard, 20.0);
    EXPECT_LT(Rms(diff, 0, diff.size()), heard / 10) << "the same notes, from the same moment";
}

TEST_F(Audio, SameRunSameFile) {
    std::vector<int16_t> mixes[2];
    const std::string wav = Game("ramp.wav"), mid = Game("note-rest.mid");
    for (auto &mix : mixes) {
        Start();
        const int32_t se = LunaSound::CreateFromFile(wav.c_str(), 0);
        const int32_t m = LunaMusic::CreateFromMidi(mid.c_str(), 1);
        PlayMusic(m);
        SetMusicVolume(m, 80);
        for (int f = 1; f <= 100; ++f) {
            if (f % 7 == 0) PlaySoundEffect(se, 0, 0);
            if (f > 60) SetMusicVolume(m, 80 - float(f - 60));
            if (f == 70) PlayMusic(m);   // from the start again
            Frames(1);
        }
        mix = Finish();
    }
    ASSERT_EQ(mixes[0].size(), size_t(100 * kBlock * 2));
    EXPECT_TRUE(mixes[0] == mixes[1]);
    EXPECT_FALSE(Silent(mixes[0]));
}

TEST_F(Audio, DamagedFilesNeverCrash) {
    // Good files with bytes changed, inserted or cut off at random (the same
    // damage on every run): each load gives a slot or -1, and nothing breaks.
    const Bytes originals[2] = {Wav(22050, 1, 16, std::vector<int>(300, 5000)), NoteRest()};
    uint32_t x = 99;
    auto next = [&] { return (x = x * 1664525u + 1013904223u) >> 8; };
    Start();
    int loaded[2] = {};
    for (int n = 0; n < 400; ++n) {
        const bool music = n % 2;
        Bytes b = originals[music];
        for (int k = int(next() % 4) + 1; k > 0; --k) {
            const size_t at = next() % b.size();
            switch (next() % 4) {
            case 0: b[at] = uint8_t(next()); break;
            case 1: b[at] ^= uint8_t(1u << (next() % 8)); break;
            case 2: b.insert(b.begin() + long(at), uint8_t(next())); break;
            case 3: b.resize(std::max<size_t>(at, 1)); break;
            }
        }
        // A name of its own: the lookup keeps what it has read.
        const std::string name = "damaged-" + std::to_string(n);
        Put(name, b);
        const std::string path = Game(name);
        const int32_t h = music ? LunaMusic::CreateFromMidi(path.c_str(), 1)
                                : LunaSound::CreateFromFile(path.c_str(), 0);
        ASSERT_GE(h, -1);
        ASSERT_LT(h, 64);
        if (h < 0) continue;
        ++loaded[music];
        if (music) {
            PlayMusic(h);
            Frames(1);
            LunaMusic::Release(h);
        } else {
            PlaySoundEffect(h, 0, 0);
            Frames(1);
            LunaSound::Release(h);
        }
    }
    // Some survive their damage (a changed sample, a changed note).
    EXPECT_GT(loaded[0], 0);
    if (SoundfontPresent()) {
        EXPECT_GT(loaded[1], 0);
    }
}
