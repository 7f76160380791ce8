// snd_midi.cpp -- the Standard MIDI File parser.
//
// The file becomes one list of channel and SysEx events, each stamped with
// the sample frame at 44100 Hz it sounds at, so that the mixer can schedule
// them by counting samples.  A file that breaks any structural rule is
// refused whole: missing tracks, chunks running past the end, data without a
// status, bad variable-length numbers, system bytes inside a track.
#include "snd_midi.h"

#include <algorithm>
#include <cstring>

namespace {

// A piece loops only when a pass is long enough and not absurdly dense.
constexpr int64_t kMinLoopFrames = 2048;
constexpr int64_t kMaxEventsPerSecond = 50000;

struct Reader {
    const uint8_t *p, *end;
    bool ok = true;

    bool Has(size_t n) const { return ok && static_cast<size_t>(end - p) >= n; }
    uint32_t Byte() {
        if (!Has(1)) return ok = false, 0;
        return *p++;
    }
    uint32_t Big(int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) v = v << 8 | Byte();
        return v;
    }
    // A variable-length quantity: at most four bytes, seven bits each.
    uint32_t Var() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const uint32_t b = Byte();
            v = v << 7 | (b & 0x7F);
            if (!(b & 0x80)) return v;
        }
        ok = false;
        return 0;
    }
};

struct RawEvent {
    uint64_t tick;
    uint8_t status, d1, d2;
    uint32_t a, b;    // tempo: a = microseconds a quarter; sysex: offset, length
};

constexpr uint8_t kTempo = 0xFF;   // status of a tempo change among RawEvents

// Reads one track chunk's events.  out holds the events of every track so
// far, so that a file with more events than any piece stops here, before
// it costs the memory of all of them.
MidiResult ParseTrack(Reader r, std::vector<RawEvent> &out, std::vector<uint8_t> &sysex,
                      uint64_t &endTick) {
    uint64_t tick = 0;
    uint8_t running = 0;
    while (r.Has(1)) {
        if (out.size() > kMidiMaxEvents) return kMidiTooMany;
        tick += r.Var();
        if (!r.ok) return kMidiBroken;
        uint8_t status = static_cast<uint8_t>(r.Byte());
        if (status < 0x80) {
            if (!running) return kMidiBroken;   // data without a status
            --r.p;
            status = running;
        }
        if (status < 0xF0) {
            running = status;
            const uint8_t kind = status & 0xF0;
            const uint32_t d1 = r.Byte();
            const uint32_t d2 = (kind == 0xC0 || kind == 0xD0) ? 0 : r.Byte();
            if (!r.ok || d1 > 0x7F || d2 > 0x7F) return kMidiBroken;
            out.push_back({tick, status, uint8_t(d1), uint8_t(d2), 0, 0});
        } else if (status == 0xFF) {
            running = 0;
            const uint32_t type = r.Byte();
            const uint32_t len = r.Var();
            if (!r.Has(len)) return kMidiBroken;
            const uint8_t *data = r.p;
            r.p += len;
            if (type == 0x2F) break;   // end of track
            if (type == 0x51 && len == 3)
                out.push_back({tick, kTempo, 0, 0,
                               uint32_t(data[0]) << 16 | uint32_t(data[1]) << 8 | data[2], 0});
        } else if (status == 0xF0 || status == 0xF7) {
            running = 0;
            const uint32_t len = r.Var();
            if (!r.Has(len)) return kMidiBroken;
            // Only complete messages (F0 ... F7) go to the synth; F7 packets
            // continue or escape something that it has no use for.
            if (status == 0xF0 && len > 0 && r.p[len - 1] == 0xF7) {
                out.push_back({tick, 0xF0, 0, 0, uint32_t(sysex.size()), len - 1});
                sysex.insert(sysex.end(), r.p, r.p + len - 1);
            }
            r.p += len;
        } else {
            return kMidiBroken;   // system common and real-time bytes have no place in a file
        }
    }
    endTick = tick;
    return r.ok ? kMidiOk : kMidiBroken;
}

MidiResult Parse(const uint8_t *bytes, size_t size, MidiSong &p) {
    Reader r{bytes, bytes + size};
    if (!bytes || !r.Has(14) || std::memcmp(r.p, "MThd", 4) != 0) return kMidiBroken;
    r.p += 4;
    const uint32_t headerLen = r.Big(4);
    if (headerLen < 6 || !r.Has(headerLen)) return kMidiBroken;
    const uint8_t *headerEnd = r.p + headerLen;
    const uint32_t format = r.Big(2), tracks = r.Big(2), division = r.Big(2);
    r.p = headerEnd;
    if (format > 2 || tracks == 0 || division == 0) return kMidiBroken;

    // Ticks to sample frames: frames = ticks * tempo * num / den.
    const bool smpte = division & 0x8000;
    uint64_t num = kMidiRate, den = 1000000ull * division;   // with tempo in microseconds
    if (smpte) {
        const int fps = -static_cast<int8_t>(division >> 8);
        const uint32_t perFrame = division & 0xFF;
        if (fps <= 0 || perFrame == 0) return kMidiBroken;
        // 29 stands for 30000/1001 frames a second (drop frame).
        num = fps == 29 ? uint64_t(kMidiRate) * 1001 : kMidiRate;
        den = fps == 29 ? 30000ull * perFrame : uint64_t(fps) * perFrame;
    }

    std::vector<RawEvent> raw;
    uint64_t endTick = 0;
    uint32_t found = 0;
    while (found < tracks) {
        if (!r.Has(8)) return kMidiBroken;   // fewer tracks than the header says
        const bool isTrack = std::memcmp(r.p, "MTrk", 4) == 0;
        r.p += 4;
        const uint32_t len = r.Big(4);
        if (!r.Has(len)) return kMidiBroken;
        if (isTrack) {
            uint64_t trackEnd = 0;
            const MidiResult t = ParseTrack(Reader{r.p, r.p + len}, raw, p.sysex, trackEnd);
            if (t != kMidiOk) return t;
            endTick = std::max(endTick, trackEnd);
            ++found;
        }
        r.p += len;   // chunks of other kinds are skipped
    }
    // Tracks were read one after the other; a stable sort keeps, within one
    // tick, the order of the tracks and of the events in each.
    std::stable_sort(raw.begin(), raw.end(),
                     [](const RawEvent &a, const RawEvent &b) { return a.tick < b.tick; });

    // Walk the tempo map.  elapsed counts ticks * microseconds-a-quarter (or
    // plain ticks for SMPTE), exact in 128 bits.
    unsigned __int128 elapsed = 0;
    uint64_t lastTick = 0, tempo = 500000;
    auto framesAt = [&](uint64_t tick) {
        const unsigned __int128 t = elapsed + (unsigned __int128)(tick - lastTick) * (smpte ? 1 : tempo);
        const unsigned __int128 f = t * num / den;
        return f > (unsigned __int128)kMidiMaxFrames ? kMidiMaxFrames + 1 : int64_t(f);
    };
    if (raw.size() > kMidiMaxEvents) return kMidiTooMany;
    p.events.reserve(raw.size());
    size_t sameInstant = 0;
    for (const RawEvent &e : raw) {
        const int64_t at = framesAt(e.tick);
        if (at > kMidiMaxFrames) return kMidiTooLong;
        if (e.status != kTempo) {
            sameInstant = !p.events.empty() && p.events.back().at == at ? sameInstant + 1 : 1;
            if (sameInstant > kMidiMaxPerInstant) return kMidiTooDense;
        }
        elapsed += (unsigned __int128)(e.tick - lastTick) * (smpte ? 1 : tempo);
        lastTick = e.tick;
        if (e.status == kTempo) {
            tempo = e.a;
            continue;
        }
        p.events.push_back({at, e.status, e.d1, e.d2, e.a, e.b});
    }
    p.length = framesAt(endTick);
    if (p.length > kMidiMaxFrames) return kMidiTooLong;
    // A pass of a few samples, or one that crams thousands of events into
    // an instant, is no piece of music but a broken file: looping it would
    // send all its events again every few samples.  It plays once.
    if (p.length < kMinLoopFrames ||
        int64_t(p.events.size()) * kMidiRate > kMaxEventsPerSecond * p.length)
        p.length = 0;
    return kMidiOk;
}

}  // namespace

MidiResult MidiParse(const uint8_t *bytes, size_t size, MidiSong &song) {
    song = MidiSong{};
    const MidiResult r = Parse(bytes, size, song);
    if (r != kMidiOk) song = MidiSong{};
    return r;
}

const char *MidiError(MidiResult r) {
    switch (r) {
    case kMidiOk: return "no error";
    case kMidiBroken: return "not a well-formed MIDI file";
    case kMidiTooLong: return "longer than six hours";
    case kMidiTooMany: return "more events than any piece of music has";
    case kMidiTooDense: return "more events at one instant than a synth can take";
    }
    return "?";
}
