#!/usr/bin/python3
"""Measures the committed sound files and parses the two music files.

    check_sounds.py REPO_ROOT

WAV: 44100 Hz, 16-bit PCM, mono or stereo; peak at or below -1 dBFS; cues
under 1 s and win/lose/draw under 3 s; loudness within a few dB of one
another; first and last samples near zero (faded, no clicks).
MIDI: format 0 or 1 with a tick division; at least 60 s long; every note
released by the end; the end on a bar line with a note sounding up to it.
"""
import math
import os
import struct
import sys
import wave

CUES = ["decide", "cancel", "menu", "select", "set", "out", "open", "p_down", "t_down",
        "j_down", "p_down2", "t_down2", "j_down2", "down", "kiran", "shu", "kin",
        "kishun", "win", "lose", "draw", "cursor", "card"]
LONG = {"win", "lose", "draw"}
PEAK_MAX = 32768 * 10 ** (-1 / 20)
SPREAD_DB = 3.0          # largest allowed gap between the loudest and the quietest cue
EDGE = 0.002             # first/last sample, as a fraction of full scale
EDGE_WINDOW = 0.0005     # ... and the first/last half millisecond stays small
EDGE_WINDOW_MAX = 0.1

failures = []


def fail(msg):
    failures.append(msg)


def read_wav(path):
    with wave.open(path, "rb") as w:
        ch, width, rate, n = w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes()
        raw = w.readframes(n)
    if w.getcomptype() != "NONE":
        fail(f"{path}: compressed")
    return ch, width, rate, raw


def gated_rms_db(x, rate):
    """Mean power of the 10 ms windows within 30 dB of the loudest one."""
    win = max(1, rate // 100)
    powers = []
    for i in range(0, max(1, len(x) - win + 1), win):
        seg = x[i:i + win]
        powers.append(sum(v * v for v in seg) / len(seg))
    top = max(powers)
    if top <= 0:
        return -200.0
    kept = [p for p in powers if p >= top / 1000]
    return 10 * math.log10(sum(kept) / len(kept))


def check_wavs(csnd):
    loud = {}
    for name in CUES:
        path = os.path.join(csnd, name + ".wav")
        if not os.path.exists(path):
            fail(f"{name}.wav: missing")
            continue
        ch, width, rate, raw = read_wav(path)
        if rate != 44100 or width != 2 or ch not in (1, 2):
            fail(f"{name}.wav: {rate} Hz, {8 * width}-bit, {ch} channels; want 44100 Hz 16-bit mono or stereo")
            continue
        s = struct.unpack("<%dh" % (len(raw) // 2), raw)
        frames = [s[i::ch] for i in range(ch)]
        length = len(frames[0]) / rate
        limit = 3.0 if name in LONG else 1.0
        if not 0.02 <= length < limit:
            fail(f"{name}.wav: {length:.3f} s long, want under {limit} s")
        peak = max(abs(v) for v in s)
        if peak > PEAK_MAX:
            fail(f"{name}.wav: peak {20 * math.log10(peak / 32768):.2f} dBFS, above -1 dBFS")
        for c in frames:
            if abs(c[0]) > EDGE * 32768 or abs(c[-1]) > EDGE * 32768:
                fail(f"{name}.wav: starts or ends away from zero ({c[0]}, {c[-1]})")
            k = max(1, int(EDGE_WINDOW * rate))
            edge = max(max(abs(v) for v in c[:k]), max(abs(v) for v in c[-k:]))
            if edge > EDGE_WINDOW_MAX * 32768:
                fail(f"{name}.wav: a click at the start or end ({edge})")
        mono = [sum(f[i] for f in frames) / (ch * 32768) for i in range(len(frames[0]))]
        loud[name] = gated_rms_db(mono, rate)
    if loud:
        hi = max(loud, key=loud.get)
        lo = min(loud, key=loud.get)
        if loud[hi] - loud[lo] > SPREAD_DB:
            fail(f"loudness spread {loud[hi] - loud[lo]:.1f} dB ({hi} {loud[hi]:.1f}, {lo} {loud[lo]:.1f})")
    return loud


def vlq(data, i):
    n = 0
    while True:
        b = data[i]
        i += 1
        n = (n << 7) | (b & 0x7F)
        if not b & 0x80:
            return n, i


def parse_midi(path):
    """Returns (division, tracks) with each track a list of (tick, kind, data)."""
    data = open(path, "rb").read()
    if data[:4] != b"MThd":
        raise ValueError("no MThd header")
    hlen, fmt, ntrk, div = struct.unpack(">IHHH", data[4:14])
    if fmt not in (0, 1):
        raise ValueError(f"format {fmt}")
    if div & 0x8000:
        raise ValueError("SMPTE division")
    i = 8 + hlen
    tracks = []
    for _ in range(ntrk):
        if data[i:i + 4] != b"MTrk":
            raise ValueError("missing MTrk")
        tlen = struct.unpack(">I", data[i + 4:i + 8])[0]
        j, end = i + 8, i + 8 + tlen
        tick, status, events = 0, 0, []
        while j < end:
            delta, j = vlq(data, j)
            tick += delta
            b = data[j]
            if b == 0xFF:
                kind = data[j + 1]
                ln, k = vlq(data, j + 2)
                events.append((tick, ("meta", kind), data[k:k + ln]))
                j = k + ln
                if kind == 0x2F:
                    break
                continue
            if b in (0xF0, 0xF7):
                ln, k = vlq(data, j + 1)
                j = k + ln
                continue
            if b & 0x80:
                status = b
                j += 1
            hi = status & 0xF0
            size = 1 if hi in (0xC0, 0xD0) else 2
            events.append((tick, ("midi", status), data[j:j + size]))
            j += size
        tracks.append(events)
        i = end
    if fmt == 0 and len(tracks) != 1:
        raise ValueError("format 0 with more than one track")
    return div, tracks


def check_midi(path):
    name = os.path.basename(path)
    try:
        div, tracks = parse_midi(path)
    except (ValueError, IndexError, struct.error) as e:
        fail(f"{name}: unreadable ({e})")
        return None
    ends = []
    tempos = []
    bar_ticks = 4 * div
    meters = []
    notes_on = []
    last_off = 0
    sounding_at_end = False
    first_on = None
    for events in tracks:
        if not events or events[-1][1] != ("meta", 0x2F):
            fail(f"{name}: a track without an end")
            continue
        ends.append(events[-1][0])
        held = {}
        for tick, kind, d in events:
            if kind == ("meta", 0x51):
                tempos.append((tick, (d[0] << 16) | (d[1] << 8) | d[2]))
            elif kind == ("meta", 0x58):
                meters.append((tick, d[0] * div * 4 // (2 ** d[1])))
            elif kind[0] == "midi":
                hi, ch = kind[1] & 0xF0, kind[1] & 0x0F
                if hi == 0x90 and d[1] > 0:
                    held.setdefault((ch, d[0]), []).append(tick)
                    first_on = tick if first_on is None else min(first_on, tick)
                elif hi == 0x80 or (hi == 0x90 and d[1] == 0):
                    if held.get((ch, d[0])):
                        held[(ch, d[0])].pop(0)
                        last_off = max(last_off, tick)
                    else:
                        fail(f"{name}: note-off without a note at tick {tick}")
        for key, ticks in held.items():
            for t in ticks:
                notes_on.append((key, t))
    if notes_on:
        fail(f"{name}: {len(notes_on)} notes never released, e.g. channel {notes_on[0][0][0]} "
             f"note {notes_on[0][0][1]} from tick {notes_on[0][1]}")
    if not ends:
        return None
    end = max(ends)
    if len(set(ends)) != 1:
        fail(f"{name}: tracks end at different ticks {sorted(set(ends))}")
    if len({m for _, m in meters}) > 1:
        fail(f"{name}: more than one metre; this check expects one")
    if meters:
        bar_ticks = meters[0][1]
    if end % bar_ticks:
        fail(f"{name}: ends at tick {end}, not on a bar line ({bar_ticks} ticks a bar)")
    if last_off != end:
        fail(f"{name}: the last note ends at {last_off}, before the loop point {end} (silence before the loop)")
    if first_on != 0:
        fail(f"{name}: the first note starts at tick {first_on}, not at once")
    # Length in seconds through the tempo map.
    tempos.sort(key=lambda t: t[0])  # stable: events at one tick keep their order
    secs, prev_tick, prev_tempo = 0.0, 0, 500000
    for tick, tempo in tempos:
        secs += (min(tick, end) - prev_tick) * prev_tempo / 1e6 / div
        prev_tick, prev_tempo = min(tick, end), tempo
    secs += (end - prev_tick) * prev_tempo / 1e6 / div
    if secs < 60:
        fail(f"{name}: {secs:.1f} s long, want at least 60 s before it repeats")
    return secs


def run(root):
    """All checks on root/data/csnd: (problems, loudness by cue, music lengths)."""
    del failures[:]
    csnd = os.path.join(root, "data", "csnd")
    loud = check_wavs(csnd)
    lengths = {n: check_midi(os.path.join(csnd, n)) for n in ("title.mid", "battle.mid")}
    return list(failures), loud, lengths


def main():
    problems, loud, lengths = run(sys.argv[1])
    for f in problems:
        print("FAIL:", f)
    if loud:
        print(f"sounds: loudness {min(loud.values()):.1f} .. {max(loud.values()):.1f} dBFS (gated RMS)")
    print("music:", ", ".join(f"{n} {s:.1f} s" for n, s in lengths.items() if s))
    print("sounds and music:", "ok" if not problems else f"{len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
