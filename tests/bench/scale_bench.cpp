// scale_bench.cpp -- the present's scaler: the whole 640 x 480 picture (a
// frame whose every row changed, as in a fade) scaled into a window-sized
// buffer, by filter and size.
//
//   velmora_scale_bench [--benchmark_filter=...] [--benchmark_min_time=...]
//
// The figure is the time of one whole picture; items are window pixels.
#include "platform/soft/raster.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

void BM_Scale(benchmark::State &state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const auto filter = static_cast<RsFilter>(state.range(2));
    uint32_t seed = 1;
    uint32_t *p = RS_Pixels();
    // Blocks of a few colours with noise in some, as the table's pictures.
    for (int i = 0; i < RS_WIDTH * RS_HEIGHT; ++i) {
        seed = seed * 1664525u + 1013904223u;
        p[i] = (i / 7 % 3 ? 0xFF204030u : seed) | 0xFF000000u;
    }
    std::vector<uint32_t> out(static_cast<size_t>(w) * h);
    for (auto _ : state) {
        RS_Scale(out.data(), w * 4, w, h, filter);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(w) * h);
}

// 1:1, scale 2 and 4 (nearest); fullscreen 1920 x 1080 (2.25) and
// 3840 x 2160 (4.5), 1366 x 768 (1.6), sharp and bilinear.
BENCHMARK(BM_Scale)
    ->Args({640, 480, RS_NEAREST})
    ->Args({1280, 960, RS_NEAREST})
    ->Args({2560, 1920, RS_NEAREST})
    ->Args({1024, 768, RS_SHARP})
    ->Args({1440, 1080, RS_SHARP})
    ->Args({2880, 2160, RS_SHARP})
    ->Args({1440, 1080, RS_BILINEAR})
    ->Args({2880, 2160, RS_BILINEAR})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
