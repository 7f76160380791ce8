// The pictures decoded ahead while the window opens: which files are taken,
// and that a load through them gives exactly what reading and decoding the
// file on the spot gives (bytes, size, pixels, or nothing), whichever thread
// got there first.
#include "platform/internal.h"
#include "platform/outfile.h"
#include "platform/soft/raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Loaded {
    bool read = false, decoded = false;
    std::vector<uint8_t> bytes;
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    std::vector<uint32_t> texels;   // made ahead for the software renderer
};

Loaded ReadAndDecode(const std::string &path) {
    Loaded l;
    TextureData t;
    l.read = ReadResource(path.c_str(), l.bytes);
    l.decoded = l.read && DecodePng(l.bytes, t);
    if (l.decoded) l.width = t.width, l.height = t.height, l.rgba = t.rgba;
    return l;
}

// What CTexture::CreateFromFile does with the preloaded pictures.
Loaded LoadThroughPreload(const std::string &path) {
    Loaded l;
    TextureData t;
    switch (TakePreloaded(path.c_str(), l.bytes, t)) {
    case PRELOAD_NONE: return ReadAndDecode(path);
    case PRELOAD_UNREAD: return l;
    case PRELOAD_BROKEN: l.read = true; return l;
    case PRELOAD_PICTURE: break;
    }
    l.read = l.decoded = true;
    l.width = t.width, l.height = t.height, l.rgba = t.rgba, l.texels = t.texels;
    return l;
}

void Write(const fs::path &file, const std::vector<uint8_t> &bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> Png(int w, int h, uint8_t seed) {
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4), png;
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i * 7 + seed);
    EXPECT_TRUE(EncodePng(rgba, w, h, png));
    return png;
}

TEST(Preload, TakesTheDataFolderAndPackAndGivesWhatALoadGives) {
    // A folder of its own under the root, holding the search path's
    // folder and pack: the game's pack, with one of its pictures replaced
    // in the folder, a broken one, one at the folder's top, one too deep,
    // and one that only the bare root has.
    if (g_opt.root.empty()) g_opt.root = VELMORA_BUILD_DIR;
    const std::string mine = "test-preload-" + std::to_string(getpid());
    const fs::path base = RootDir() + mine;
    fs::remove_all(base);
    fs::create_directories(base);
    fs::create_symlink(fs::path(VELMORA_BUILD_DIR) / "data.bin", base / "data.bin");
    Write(base / "data/cgrp/back.png", Png(40, 30, 1));
    std::vector<uint8_t> broken = Png(50, 50, 2);
    broken.resize(broken.size() / 2);
    Write(base / "data/cgrp/broken.png", broken);
    Write(base / "data/top.png", Png(8, 8, 3));
    Write(base / "data/deep/er/x.png", Png(8, 8, 4));
    Write(base / "loose.png", Png(8, 8, 5));
    Write(base / "data/cgrp/huge.png", Png(2100, 2100, 6));   // beyond what is held ahead
    ResourceShutdown();
    SetResourcePath(0, (mine + "/data").c_str(), (mine + "/data.bin").c_str());

    const std::vector<std::string> paths = {
        "cgrp\\back.png", "cgrp\\title.png", "cgrp\\card.png", "cgrp\\combo.png", "cgrp\\help.png",
        "cgrp\\broken.png", "top.png", "deep\\er\\x.png", mine + "\\loose.png", "cgrp\\none.png",
        "CGRP\\TITLE.PNG", "cgrp\\huge.png",
    };
    std::vector<Loaded> want;
    for (const std::string &p : paths) want.push_back(ReadAndDecode(p));
    ASSERT_TRUE(want[0].decoded && want[1].decoded && !want[5].decoded && want[5].read);
    EXPECT_EQ(want[0].width, 40) << "the folder's picture stands before the pack's";
    EXPECT_TRUE(want[8].decoded) << "the bare root is looked in";

    ResourceShutdown();   // nothing kept from the reads above
    ASSERT_TRUE(ResourceInit());
    std::vector<std::pair<uint64_t, std::string>> listed = LookupPictures();
    std::set<std::string> names;
    for (const auto &l : listed) names.insert(l.second);
    EXPECT_EQ(names, (std::set<std::string>{"cgrp/back.png", "cgrp/broken.png", "cgrp/card.png",
                                            "cgrp/combo.png", "cgrp/help.png", "cgrp/huge.png",
                                            "cgrp/title.png", "top.png"}));

    // Taken at once, while the threads are still at work, and again later.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ResourceShutdown();
        PreloadPictures();
        for (size_t i = 0; i < paths.size(); ++i) {
            SCOPED_TRACE(paths[i]);
            const Loaded got = LoadThroughPreload(paths[i]);
            EXPECT_EQ(got.read, want[i].read);
            EXPECT_EQ(got.decoded, want[i].decoded);
            if (got.read && got.decoded) {
                EXPECT_EQ(got.width, want[i].width);
                EXPECT_EQ(got.height, want[i].height);
                EXPECT_TRUE(got.rgba == want[i].rgba) << "pixels differ";
                if (!got.texels.empty()) {
                    std::vector<uint32_t> texels(want[i].rgba.size() / 4);
                    RS_FromRGBA(want[i].rgba.data(), static_cast<long>(texels.size()), texels.data());
                    EXPECT_TRUE(got.texels == texels) << "texels differ";
                }
            }
            if (got.read) {
                EXPECT_TRUE(got.bytes == want[i].bytes) << "bytes differ";
            }
            // Each picture is handed over once; the next load is the lookup's.
            std::vector<uint8_t> again;
            TextureData t;
            EXPECT_EQ(TakePreloaded(paths[i].c_str(), again, t), PRELOAD_NONE);
        }
        if (round == 0) {
            std::vector<uint8_t> cached;
            ASSERT_TRUE(ReadResource("cgrp\\title.png", cached));
            EXPECT_TRUE(cached == want[1].bytes);
        }
    }

    // After the first frame nothing is handed over: every load reads.
    ResourceShutdown();
    PreloadPictures();
    PreloadDone();
    for (size_t i = 0; i < paths.size(); ++i) {
        std::vector<uint8_t> bytes;
        TextureData t;
        EXPECT_EQ(TakePreloaded(paths[i].c_str(), bytes, t), PRELOAD_NONE) << paths[i];
    }
    ResourceShutdown();
    SetResourcePath(0, "data", "data.bin");
    fs::remove_all(base);
}

}  // namespace
