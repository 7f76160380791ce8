// The window's arithmetic and its settings file, without a window: where
// the picture stands in a drawable, how the pointer maps back through it,
// which scale fits a screen, and what velmora.cfg lines mean.
#include "platform/internal.h"

#include <gtest/gtest.h>

namespace {

struct FitCase {
    int dw, dh;
    bool wholeOnly;
    PictureRect want;
};

TEST(WindowFit, PictureLetterboxedCentredAndSampledByScale) {
    const FitCase cases[] = {
        {640, 480, false, {0, 0, 640, 480, false}},
        {1280, 960, false, {0, 0, 1280, 960, false}},
        // 1080p fullscreen: 1440 x 1080 with bars of 240 left and right.
        {1920, 1080, false, {240, 0, 1440, 1080, true}},
        {1920, 1080, true, {320, 60, 1280, 960, false}},
        // A whole multiple that fits by one side is crisp even with bars.
        {1300, 960, false, {10, 0, 1280, 960, false}},
        {2560, 1440, false, {320, 0, 1920, 1440, false}},
        // Taller than 4:3: bars above and below.
        {1000, 1000, false, {0, 125, 1000, 750, true}},
        {1000, 1000, true, {180, 260, 640, 480, false}},
        // An odd leftover goes to the right / bottom bar.
        {641, 480, false, {0, 0, 640, 480, false}},
        {643, 481, false, {1, 0, 641, 481, true}},
        // Smaller than one picture (a drawable shrunk below the minimum):
        // scaled down even when whole multiples are asked for.
        {600, 400, true, {33, 0, 533, 400, true}},
        // Nothing to draw into: the picture's own size.
        {0, 0, false, {0, 0, 640, 480, false}},
    };
    for (const FitCase &c : cases) {
        const PictureRect r = FitPicture(c.dw, c.dh, c.wholeOnly);
        SCOPED_TRACE(std::to_string(c.dw) + "x" + std::to_string(c.dh) +
                     (c.wholeOnly ? " integer" : " smooth"));
        EXPECT_EQ(r.x, c.want.x);
        EXPECT_EQ(r.y, c.want.y);
        EXPECT_EQ(r.w, c.want.w);
        EXPECT_EQ(r.h, c.want.h);
        EXPECT_EQ(r.smooth, c.want.smooth);
    }
}

TEST(WindowFit, PointerMapsBackThroughThePicture) {
    const PictureRect scale2{0, 0, 1280, 960, false};
    const PictureRect wide{240, 0, 1440, 1080, true};   // 1920 x 1080, bars left and right
    struct {
        PictureRect r;
        int dx, dy;
        int32_t x, y;
    } cases[] = {
        {scale2, 201, 101, 100, 50},
        {scale2, 0, 0, 0, 0},
        {scale2, 1279, 959, 639, 479},
        {scale2, -1, -1, -1, -1},      // left of and above the window
        {scale2, -2, -3, -1, -2},
        {scale2, 1280, 960, 640, 480},
        {wide, 240, 0, 0, 0},          // the picture's first pixel
        {wide, 239, 540, -1, 240},     // over the left bar: outside
        {wide, 1679, 1079, 639, 479},  // its last pixel
        {wide, 1680, 540, 640, 240},   // over the right bar: outside
        {wide, 960, 540, 320, 240},    // the middle
        // The title's Play item (game 300, 280) at 2.25 x.
        {wide, 240 + 675, 630, 300, 280},
    };
    for (const auto &c : cases) {
        const GamePoint g = PictureToGame(c.r, c.dx, c.dy);
        EXPECT_EQ(g.x, c.x) << "drawable " << c.dx << "," << c.dy;
        EXPECT_EQ(g.y, c.y) << "drawable " << c.dx << "," << c.dy;
    }
}

TEST(WindowFit, LargestWholeScaleThatFits) {
    // Usable areas less a typical frame (title bar 30, borders 1).
    struct {
        int w, h, most, want;
    } cases[] = {
        {1366 - 2, 768 - 32 - 31, 8, 1},
        {1920 - 2, 1080 - 27 - 31, 8, 2},
        {2560 - 2, 1440 - 27 - 31, 8, 2},
        {3840 - 2, 2160 - 27 - 31, 8, 4},
        {3840 - 2, 2160 - 27 - 31, 3, 3},   // --scale 3 fits as asked
        {1024, 768, 2, 1},                   // --scale 2 lowered to 1
        {1280, 960, 2, 2},                   // exactly fits
        {639, 479, 4, 1},                    // nothing fits: 1 all the same
    };
    for (const auto &c : cases)
        EXPECT_EQ(FitScale(c.w, c.h, c.most), c.want) << c.w << "x" << c.h << " at most " << c.most;
}

TEST(WindowFit, SmallScreensTakeQuarterSteps) {
    struct {
        int w, h, quarters;
    } cases[] = {
        {1366 - 2, 768 - 32 - 31, 5},   // a laptop with a panel: 800 x 600
        {1366, 768, 6},                  // no panel, no frame: 960 x 720
        {1280, 720, 6},
        {1024, 768 - 32 - 31, 5},
        {1279, 959, 7},                  // just short of 2: 1120 x 840
        {800, 600, 5},
        {799, 600, 4},                   // 5/4 does not fit: 640 x 480
        {640, 480, 4},
        {300, 200, 4},                   // nothing fits: 1 all the same
    };
    for (const auto &c : cases) EXPECT_EQ(FitQuarters(c.w, c.h), c.quarters) << c.w << "x" << c.h;
}

struct ParseCase {
    const char *text;
    int used;
    WindowSettings want;
};

WindowSettings Settings(int w, int h, bool full, WindowScaling scaling, int display) {
    WindowSettings s;
    s.width = w;
    s.height = h;
    s.fullscreen = full;
    s.scaling = scaling;
    s.display = display;
    return s;
}

TEST(WindowSettingsFile, LinesAndTheirValues) {
    const WindowSettings none = Settings(0, 0, false, SCALING_SHARP, -1);
    const ParseCase cases[] = {
        {"", 0, none},
        {"width = 1280\nheight = 960\nfullscreen = 1\nscaling = integer\ndisplay = 1\n", 5,
         Settings(1280, 960, true, SCALING_INTEGER, 1)},
        // Spacing, comments, CRLF, no final newline, unknown keys.
        {"# kept\r\n  width=900 # by hand\r\nheight =\t700\r\ncolour = blue\nfullscreen = yes", 3,
         Settings(900, 700, true, SCALING_SHARP, -1)},
        // The last of two lines wins.
        {"width = 800\nheight = 600\nwidth = 1000\n", 3, Settings(1000, 600, false, SCALING_SHARP, -1)},
        // Half a size is no size.
        {"width = 1280\n", 1, none},
        // Out of range or malformed: ignored, the rest still counts.
        {"width = 639\nheight = 960\n", 1, none},
        {"width = 1280\nheight = 100000\n", 1, none},
        {"width = -1280\nheight = 960\n", 1, none},
        {"width = 1280px\nheight = 960\n", 1, none},
        {"width = 0x500\nheight = 960\n", 1, none},
        {"width = 99999999999999999999\nheight = 960\n", 1, none},
        {"fullscreen = 2\nscaling = nearest\ndisplay = 64\n", 0, none},
        // Every file written so far says smooth: the sharp scaling.
        {"scaling = smooth\n", 1, none},
        {"scaling = bilinear\n", 1, Settings(0, 0, false, SCALING_BILINEAR, -1)},
        {"scaling = Bilinear\nscaling = sharp\n", 0, none},
        {"display = -1\n", 0, none},
        {"fullscreen\nscaling\n=\n==\n", 0, none},
        // Bytes that are no text at all.
        {"\x7f" "ELF\x01\x02\xff=\xfe\n", 0, none},
    };
    for (const ParseCase &c : cases) {
        WindowSettings got;
        const int used = ParseWindowSettings(std::string(c.text), &got);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(used, c.used);
        EXPECT_EQ(got.width, c.want.width);
        EXPECT_EQ(got.height, c.want.height);
        EXPECT_EQ(got.fullscreen, c.want.fullscreen);
        EXPECT_EQ(got.scaling, c.want.scaling);
        EXPECT_EQ(got.display, c.want.display);
    }
}

TEST(WindowSettingsFile, WrittenFormReadsBackTheSame) {
    const WindowSettings all[] = {
        Settings(0, 0, false, SCALING_SHARP, -1),
        Settings(1280, 960, false, SCALING_SHARP, 0),
        Settings(1441, 1003, true, SCALING_INTEGER, 2),
        Settings(16384, 16384, false, SCALING_INTEGER, 63),
        Settings(800, 600, false, SCALING_BILINEAR, 0),
    };
    for (const WindowSettings &s : all) {
        WindowSettings back;
        ParseWindowSettings(FormatWindowSettings(s), &back);
        EXPECT_EQ(back.width, s.width);
        EXPECT_EQ(back.height, s.height);
        EXPECT_EQ(back.fullscreen, s.fullscreen);
        EXPECT_EQ(back.scaling, s.scaling);
        EXPECT_EQ(back.display, s.display);
    }
}

// A size out of the reader's range (a window resized to 32000 x 32000) is
// written within it: what is written is always read back.
TEST(WindowSettingsFile, ASizeOutOfRangeIsWrittenWithinIt) {
    const struct {
        int w, h, wantW, wantH;
    } cases[] = {{32000, 32000, 16384, 16384}, {100, 50, 640, 480}, {20000, 700, 16384, 700}};
    for (const auto &c : cases) {
        WindowSettings back;
        ParseWindowSettings(FormatWindowSettings(Settings(c.w, c.h, false, SCALING_SHARP, -1)), &back);
        EXPECT_EQ(back.width, c.wantW) << c.w << " x " << c.h;
        EXPECT_EQ(back.height, c.wantH) << c.w << " x " << c.h;
    }
}

}  // namespace
