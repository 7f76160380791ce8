// preload.cpp -- the pack's pictures read and decoded on spare cores while
// the window opens.
//
// Decoding the title's pictures is the longest part of a windowed start
// (tens of milliseconds on one core), and the game asks for them one after
// another only once the window is up.  So when the window is about to
// open, every PNG of the data folder and the pack is read and decoded on a
// few threads of its own, largest first; CTexture::CreateFromFile then
// takes a picture from here (waiting for it if it is on its way) instead of
// reading and decoding it itself.  The bytes and pixels are exactly those
// the lookup and the decoder give on the game's thread: the same calls,
// made sooner (and, when the software renderer draws, the texels its upload
// would convert them into).  A picture not yet begun when asked for is decoded by the
// game's thread itself.  Pictures nobody asked for by the first frame
// presented are dropped (a later load decodes them on the game's thread), so
// nothing stays held.  Headless runs do none of this.
#include "internal.h"
#include "soft/raster.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Two threads: the two largest pictures side by side.  More made SDL's
// start on X slower (the threads' page faults against its mappings) for
// no earlier first frame.
constexpr size_t kThreads = 2;
// What the pictures made ahead and not yet taken may hold at most (pixels
// and texels; the game's five pictures hold 13 MB), and how many of the
// largest files are looked at: a pack full of pictures the game never asks
// for costs no more than this.  What does not fit is left to the game's
// thread, which reads and decodes it when it is asked for.
constexpr uint64_t kHeldLimit = 32u << 20;
constexpr size_t kMostPictures = 16;

struct Picture {
    std::string path;             // as the lookup reads it, with '/'
    enum { Waiting, Busy, Done, Taken, Left } state = Waiting;
    bool read = false, decoded = false;
    uint64_t cost = 0;            // what it counts for in Preload::held
    std::vector<uint8_t> bytes;
    TextureData tex;
};

// On the heap and never destroyed by a static destructor: a process that
// ends without ResourceShutdown leaves the threads be.
struct Preload {
    std::mutex mutex;
    std::condition_variable done;   // a picture finished
    std::vector<Picture> pictures;  // largest first
    bool closed = false;            // the first frame is up: nothing more is kept
    bool texels = false;            // the software renderer draws: its texels made here too
    uint64_t held = 0;              // bytes of the pictures done and not taken, and of those on their way
    std::vector<std::thread> threads;
};
Preload *preload = nullptr;

void Worker(Preload *P) {
    for (;;) {
        Picture *p = nullptr;
        {
            std::lock_guard<std::mutex> g(P->mutex);
            if (P->closed) break;
            for (Picture &q : P->pictures)
                if (q.state == Picture::Waiting) {
                    p = &q;
                    p->state = Picture::Busy;
                    break;
                }
        }
        if (!p) break;
        std::vector<uint8_t> bytes;
        TextureData tex;
        const bool read = LookupRead(p->path, bytes);
        // What its pixels and texels will take, from the header's size (a
        // file whose header does not fit is refused by the decoder at once).
        uint32_t w = 0, h = 0;
        const uint64_t cost = PngSizeFits(bytes, &w, &h) ? uint64_t(w) * h * 8 : 0;
        {
            std::lock_guard<std::mutex> g(P->mutex);
            if (P->closed || P->held + cost > kHeldLimit) {
                p->state = Picture::Left;
                P->done.notify_all();
                continue;
            }
            P->held += cost;
        }
        const bool decoded = read && DecodePng(bytes, tex);
        if (decoded && P->texels) {
            // What the software renderer's upload would make first.
            tex.texels.resize(static_cast<size_t>(tex.width) * tex.height);
            RS_FromRGBA(tex.rgba.data(), static_cast<long>(tex.texels.size()), tex.texels.data());
        }
        std::lock_guard<std::mutex> g(P->mutex);
        p->state = Picture::Done;
        p->read = read;
        p->decoded = decoded;
        p->cost = cost;
        if (P->closed) {
            P->held -= cost;
        } else {
            p->bytes = std::move(bytes);
            p->tex = std::move(tex);
        }
        P->done.notify_all();
    }
    // SDL keeps per-thread state (its error text) for a thread it did not
    // make until that thread gives it back.
    SDL_TLSCleanup();
}

}  // namespace

void PreloadPictures() {
    if (preload || !ResourceInit()) return;
    std::vector<std::pair<uint64_t, std::string>> found = LookupPictures();
    if (found.empty()) return;
    std::stable_sort(found.begin(), found.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    if (found.size() > kMostPictures) found.resize(kMostPictures);
    // The decoder's own one-time start, here rather than on two threads at once.
    IMG_Init(IMG_INIT_PNG);
    // SDL works out the processor's features on first use, unguarded: two
    // threads doing it at once can lose a bit for good (SSE2 lost, it finds
    // no sample converters, and every sound effect fails to load).  The
    // surfaces the decoders make ask for them, so they are worked out here
    // before any decoder thread runs.
    SDL_HasSSE2();
    preload = new Preload;
    preload->texels = !R_WantsGLWindow();
    for (auto &f : found) {
        Picture p;
        p.path = std::move(f.second);
        preload->pictures.push_back(std::move(p));
    }
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t threads = std::min<size_t>({preload->pictures.size(), kThreads, std::max(1u, cores - 1)});
    for (size_t i = 0; i < threads; ++i) preload->threads.emplace_back(Worker, preload);
}

PreloadResult TakePreloaded(const char *gamePath, std::vector<uint8_t> &bytes, TextureData &tex) {
    Preload *P = preload;
    if (!P || !gamePath) return PRELOAD_NONE;
    std::string path = gamePath;
    for (char &c : path)
        if (c == '\\') c = '/';
    std::unique_lock<std::mutex> g(P->mutex);
    if (P->closed) return PRELOAD_NONE;
    for (Picture &p : P->pictures) {
        if (p.path != path) continue;
        if (p.state == Picture::Waiting || p.state == Picture::Taken || p.state == Picture::Left) {
            // Not begun: the caller is as quick as any thread would be.
            p.state = Picture::Taken;
            return PRELOAD_NONE;
        }
        P->done.wait(g, [&p] { return p.state == Picture::Done || p.state == Picture::Left; });
        if (p.state == Picture::Left) {
            p.state = Picture::Taken;
            return PRELOAD_NONE;
        }
        p.state = Picture::Taken;
        P->held -= p.cost;
        if (!p.read) return PRELOAD_UNREAD;
        bytes = std::move(p.bytes);
        if (!p.decoded) return PRELOAD_BROKEN;
        tex.width = p.tex.width;
        tex.height = p.tex.height;
        tex.rgba = std::move(p.tex.rgba);
        tex.texels = std::move(p.tex.texels);
        return PRELOAD_PICTURE;
    }
    return PRELOAD_NONE;
}

void PreloadDone() {
    Preload *P = preload;
    if (!P) return;
    std::lock_guard<std::mutex> g(P->mutex);
    P->closed = true;
    for (Picture &p : P->pictures) {
        if (p.state == Picture::Done) P->held -= p.cost;
        p.cost = 0;
        p.bytes = std::vector<uint8_t>();
        p.tex = TextureData();
    }
}

void PreloadStop() {
    Preload *P = preload;
    if (!P) return;
    PreloadDone();
    for (std::thread &t : P->threads) t.join();
    preload = nullptr;
    delete P;
}
