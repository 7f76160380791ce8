// The game's frame loop when the renderer cannot draw: BeginScene fails, the
// frame's logic and drawing are skipped, the frames go on, and once the
// renderer is back the game carries on from where it stood.  The real loop
// (the shell's MainCallback) runs in the test program, headless, every frame
// drawn by the software renderer.
#include "app/shell.h"
#include "platform/internal.h"
#include "platform/testing.h"
#include "reset_game.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

bool GraphicsStarted();
void SpriteShutdown();

namespace {

struct Stood {
    long frames;
    int scene, timer;
};

// Runs the whole game for `frames` frames with the renderer lost in frames
// first..last, in a root of its own.
Stood RunGame(long frames, long first, long last) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("velmora-loop-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    fs::create_symlink(fs::path(VELMORA_BUILD_DIR) / "data.bin", root / "data.bin");
    ResetGame();
    const PlatformOptions saved = g_opt;
    g_opt = PlatformOptions{};
    g_opt.headless = true;
    g_opt.drawAll = true;
    g_opt.root = root.string();
    g_opt.hasSeed = true;
    g_opt.seed = 5;
    g_opt.frames = frames;
    g_frame = 0;
    TestLoseRenderer(first, last);
    InitCallback();
    MainCallback();
    const Stood s{g_frame, Scene, SceneTimer};
    const bool started = GraphicsStarted();
    TestLoseRenderer(1, 0);
    A_Shutdown();
    R_Shutdown();
    ResourceShutdown();
    g_opt = saved;
    fs::remove_all(root);
    EXPECT_TRUE(started);
    return s;
}

TEST(FrameLoop, ALostRendererHoldsTheGameWhileTheFramesGoOn) {
    // The title fading in, its timer running every frame.
    const Stood plain = RunGame(30, 1, 0);
    const Stood later = RunGame(50, 1, 0);
    ASSERT_TRUE(later.scene != plain.scene || later.timer != plain.timer) << "the title stands still";
    // Twenty frames lost: the game stands still through them, so twenty
    // frames later it stands where the plain run stood.
    const Stood lost = RunGame(50, 11, 30);
    EXPECT_EQ(lost.frames, 50);
    EXPECT_EQ(lost.scene, plain.scene);
    EXPECT_EQ(lost.timer, plain.timer);
}

}  // namespace
