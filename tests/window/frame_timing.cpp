// frame_timing.cpp -- measures the frame pacing of a real window.
//
//   velmora_frame_timing --frames 3000 [--scale N]
//
// Runs an empty frame loop (present, clear, one quad) in a window and prints
// the mean interval between the returns of PumpMessages, its standard
// deviation, the extremes, and how many intervals lie off 1/60 s by more
// than 0.2 ms and 1 ms.  A figure for docs/window.md, not a test.
#include "platform/platform.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

bool InitCallback() {
    SetAppName("VelmoraFrameTiming");
    SetScreenMode(640, 480, 1);
    SetFrameRate(60);
    SelectSubsystems(0);
    return true;
}

void MainCallback() {
    if (!StartGraphics()) return;
    SetAlphaTest(1);
    SetBlendMode(1);
    std::vector<double> stamps, bodies;
    stamps.reserve(100000);
    bodies.reserve(100000);
    auto ms = [] {
        return std::chrono::duration<double, std::milli>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
    const QuadRect d{100, 100, 200, 100}, s{0, 0, 1, 1};
    while (PumpMessages(0)) {
        stamps.push_back(ms());
        PresentFrame(0);
        ClearScreen(0xFF000000u, 1.0f, 0);
        BeginScene();
        DrawQuadNow(nullptr, &d, &s, 0x80FF8000u);
        EndScene();
        bodies.push_back(ms() - stamps.back());
    }
    // The first intervals include the window's start; leave out ten.
    std::vector<double> iv;
    for (size_t i = 11; i < stamps.size(); ++i) iv.push_back(stamps[i] - stamps[i - 1]);
    if (iv.empty()) return;
    double sum = 0, sq = 0;
    for (double v : iv) sum += v;
    const double mean = sum / iv.size();
    for (double v : iv) sq += (v - mean) * (v - mean);
    const double target = 1000.0 / 60.0;
    long off02 = 0, off1 = 0;
    for (double v : iv) {
        if (std::fabs(v - target) > 0.2) ++off02;
        if (std::fabs(v - target) > 1.0) ++off1;
    }
    std::vector<double> sorted = iv;
    std::sort(sorted.begin(), sorted.end());
    auto pct = [&](double p) { return sorted[static_cast<size_t>(p * (sorted.size() - 1))]; };
    std::printf("%zu intervals: mean %.4f ms, sd %.4f ms, min %.3f, p1 %.3f, p99 %.3f, max %.3f ms\n",
                iv.size(), mean, std::sqrt(sq / iv.size()), sorted.front(), pct(0.01), pct(0.99),
                sorted.back());
    std::printf("off 16.667 ms by more than 0.2 ms: %ld, by more than 1 ms: %ld\n", off02, off1);
    std::sort(bodies.begin(), bodies.end());
    std::printf("frame work (present to end of scene): median %.3f ms, p99 %.3f, max %.3f ms\n",
                bodies[bodies.size() / 2], bodies[static_cast<size_t>(0.99 * (bodies.size() - 1))],
                bodies.back());
}

bool MessageHook(uint32_t msg, uintptr_t wparam, intptr_t) {
    if (msg == MSG_KEYDOWN && wparam == KEY_ESCAPE) EndApplication();
    return true;
}

void AppendTraceState(std::string &) {}
void ListClickPlaces(ClickPlaces *out) { *out = ClickPlaces{}; }
void SessionEndCallback() {}
