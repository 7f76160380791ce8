#!/usr/bin/python3
"""The sound and music check must catch what it is there for: each case
spoils a copy of the committed files in one way and expects a complaint.

    check_sounds_faults.py REPO_ROOT
"""
import os
import shutil
import struct
import sys
import tempfile
import wave

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_sounds  # noqa: E402


def rewrite_wav(name, change, rate=None):
    def f(csnd):
        path = os.path.join(csnd, name + ".wav")
        with wave.open(path, "rb") as w:
            r = w.getframerate()
            s = list(struct.unpack("<%dh" % w.getnframes(), w.readframes(w.getnframes())))
        s = change(s)
        with wave.open(path, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(rate or r)
            w.writeframes(struct.pack("<%dh" % len(s), *s))
    return f


def louder(db):
    g = 10 ** (db / 20)
    return lambda s: [max(-32768, min(32767, int(v * g))) for v in s]


def vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append(0x80 | (n & 0x7F))
        n >>= 7
    return bytes(reversed(out))


def midi_file(events, end, ppq=480, bpm=120):
    """A one-track format 0 file from (tick, bytes) events."""
    body = bytearray()
    body += b"\x00\xff\x51\x03" + struct.pack(">I", 60_000_000 // bpm)[1:]
    body += b"\x00\xff\x58\x04\x04\x02\x18\x08"
    now = 0
    for tick, msg in sorted(events, key=lambda e: e[0]):
        body += vlq(tick - now) + msg
        now = tick
    body += vlq(end - now) + b"\xff\x2f\x00"
    return b"MThd" + struct.pack(">IHHH", 6, 0, 1, ppq) + b"MTrk" + struct.pack(">I", len(body)) + bytes(body)


def notes(bars, ppq=480, hang=False):
    ev = []
    for k in range(bars * 4):
        ev.append((k * ppq, bytes([0x90, 60 + k % 12, 80])))
        if not (hang and k == 5):
            ev.append(((k + 1) * ppq, bytes([0x80, 60 + k % 12, 64])))
    return ev


def replace_midi(data):
    def f(csnd):
        with open(os.path.join(csnd, "title.mid"), "wb") as out:
            out.write(data)
    return f


BAR = 4 * 480
CASES = [
    ("a cue 3 dB over -1 dBFS", rewrite_wav("decide", louder(3.5)), "above -1 dBFS"),
    ("one cue much quieter", rewrite_wav("kin", louder(-8)), "loudness spread"),
    ("a click at the start", rewrite_wav("menu", lambda s: [12000] + s[1:]), "away from zero"),
    ("a cue over a second", rewrite_wav("shu", lambda s: s + s + s), "want under 1.0 s"),
    ("a fanfare over three seconds", rewrite_wav("win", lambda s: s + s), "want under 3.0 s"),
    ("a cue at 22050 Hz", rewrite_wav("out", lambda s: s, rate=22050), "want 44100 Hz"),
    ("a missing cue", lambda csnd: os.remove(os.path.join(csnd, "card.wav")), "card.wav: missing"),
    ("a note left hanging", replace_midi(midi_file(notes(32, hang=True), 32 * BAR)), "never released"),
    ("an end off the bar line", replace_midi(midi_file(notes(32), 32 * BAR + 240)), "not on a bar line"),
    ("silence before the loop", replace_midi(midi_file(notes(31), 32 * BAR)), "silence before the loop"),
    ("a piece under a minute", replace_midi(midi_file(notes(20), 20 * BAR)), "want at least 60 s"),
    ("not a MIDI file", replace_midi(b"RIFF0000"), "unreadable"),
]


def main():
    root = sys.argv[1]
    base, _, _ = check_sounds.run(root)
    if base:
        print("FAIL: the committed files do not pass to begin with:", base[0])
        return 1
    missed = 0
    with tempfile.TemporaryDirectory() as tmp:
        for what, change, words in CASES:
            shutil.rmtree(os.path.join(tmp, "data"), ignore_errors=True)
            csnd = os.path.join(tmp, "data", "csnd")
            shutil.copytree(os.path.join(root, "data", "csnd"), csnd)
            change(csnd)
            problems, _, _ = check_sounds.run(tmp)
            if not any(words in p for p in problems):
                missed += 1
                print(f"FAIL: {what}: not caught ({problems[:2]})")
    print(f"sound faults: {len(CASES) - missed} of {len(CASES)} caught")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
