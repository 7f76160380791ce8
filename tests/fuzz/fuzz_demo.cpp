// The demo-file parser: any text.  A file it takes must hold what the format
// allows (frames from 1 on and never going down, buttons 0 to 7) and must
// read back the same once written out again; a file it refuses must give
// one line naming the file and a line of it.
#include "fuzz_support.h"

#include "platform/demo.h"

#include <cctype>
#include <string>

namespace {

std::string Write(const Demo &d) {
    std::string s = "velmora-demo 1\n";
    if (d.hasSeed) s += "seed " + std::to_string(d.seed) + "\n";
    size_t m = 0, e = 0;
    while (m < d.mouse.size() || e < d.events.size()) {
        const bool mouseNext =
            e == d.events.size() || (m < d.mouse.size() && d.mouse[m].frame <= d.events[e].frame);
        if (mouseNext) {
            const DemoMouse &x = d.mouse[m++];
            s += std::to_string(x.frame) + " " + std::to_string(x.x) + " " + std::to_string(x.y) + " " +
                 std::to_string(x.buttons) + " " + std::to_string(x.wheel) + "\n";
        } else {
            const DemoEvent &x = d.events[e++];
            s += std::to_string(x.frame) +
                 (x.type == DEMO_KEY ? " key " + std::to_string(x.key) : std::string(" close")) + "\n";
        }
    }
    return s;
}

bool Same(const Demo &a, const Demo &b) {
    if (a.hasSeed != b.hasSeed || a.seed != b.seed || a.lastFrame != b.lastFrame) return false;
    if (a.mouse.size() != b.mouse.size() || a.events.size() != b.events.size()) return false;
    for (size_t i = 0; i < a.mouse.size(); ++i) {
        const DemoMouse &x = a.mouse[i], &y = b.mouse[i];
        if (x.frame != y.frame || x.x != y.x || x.y != y.y || x.buttons != y.buttons || x.wheel != y.wheel)
            return false;
    }
    for (size_t i = 0; i < a.events.size(); ++i) {
        const DemoEvent &x = a.events[i], &y = b.events[i];
        if (x.frame != y.frame || x.type != y.type || x.key != y.key) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string text(reinterpret_cast<const char *>(data), size);
    Demo demo;
    std::string err;
    if (!ParseDemo("fuzz.dem", text, demo, err)) {
        // "fuzz.dem:LINE: what", all on one line.
        FUZZ_CHECK(err.rfind("fuzz.dem:", 0) == 0);
        size_t p = 9;
        while (p < err.size() && std::isdigit(static_cast<unsigned char>(err[p]))) ++p;
        FUZZ_CHECK(p > 9 && err.compare(p, 2, ": ") == 0 && err.size() > p + 2);
        FUZZ_CHECK(err.find('\n') == std::string::npos);
        return 0;
    }
    long last = 0;
    for (const DemoMouse &m : demo.mouse) {
        FUZZ_CHECK(m.frame >= 1 && m.frame >= last && m.frame <= demo.lastFrame);
        FUZZ_CHECK(m.buttons >= 0 && m.buttons <= 7);
        last = m.frame;
    }
    last = 0;
    for (const DemoEvent &e : demo.events) {
        FUZZ_CHECK(e.frame >= 1 && e.frame >= last && e.frame <= demo.lastFrame);
        last = e.frame;
    }
    Demo again;
    FUZZ_CHECK(ParseDemo("again.dem", Write(demo), again, err));
    FUZZ_CHECK(Same(demo, again));
    return 0;
}
