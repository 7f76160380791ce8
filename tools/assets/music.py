"""The two music pieces, written as Standard MIDI Files (format 1, General
MIDI): data/csnd/title.mid (calm, D major, 76 bpm, 24 bars) and
data/csnd/battle.mid (lively, A minor, 138 bpm, 40 bars).

Each piece loops at its end: the last bar is a dominant that leads back into
the first, the end of track falls exactly on the final bar line, every note
is released by then, and the accompaniment sounds up to that line.
"""
import struct

PPQ = 480
NOTE_BASE = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def midi(name):
    """'C4' -> 60, 'F#5' -> 78, 'Bb3' -> 58."""
    pc = NOTE_BASE[name[0]]
    rest = name[1:]
    if rest.startswith("#"):
        pc += 1
        rest = rest[1:]
    elif rest.startswith("b"):
        pc -= 1
        rest = rest[1:]
    return 12 * (int(rest) + 1) + pc


CHORDS = {
    # name: (root, intervals)
    "D": ("D", (0, 4, 7)), "Bm": ("B", (0, 3, 7)), "G": ("G", (0, 4, 7)),
    "A": ("A", (0, 4, 7)), "A7": ("A", (0, 4, 7, 10)), "Em": ("E", (0, 3, 7)),
    "F#m": ("F#", (0, 3, 7)), "D/F#": ("D", (0, 4, 7)), "Am": ("A", (0, 3, 7)),
    "Dm": ("D", (0, 3, 7)), "E": ("E", (0, 4, 7)), "E7": ("E", (0, 4, 7, 10)),
    "F": ("F", (0, 4, 7)), "C": ("C", (0, 4, 7)),
}
BASS_NOTE = {"D/F#": "F#"}


def chord_tones(name, low, high):
    root, ivs = CHORDS[name]
    pcs = {(midi(root + "0") + i) % 12 for i in ivs}
    return [p for p in range(low, high + 1) if p % 12 in pcs]


def bass_pc(name):
    return BASS_NOTE.get(name, CHORDS[name][0])


class Part:
    def __init__(self, channel, program, volume, pan, reverb=40, chorus=0, name=""):
        self.channel = channel
        self.program = program
        self.volume = volume
        self.pan = pan
        self.reverb = reverb
        self.chorus = chorus
        self.name = name
        self.notes = []  # (start beat, length in beats, pitch, velocity)

    def add(self, start, length, pitch, vel):
        self.notes.append((start, length, pitch, vel))

    def line(self, start, seq, vel=80, legato=0.95):
        """seq: (note name or None for a rest, beats)."""
        t = start
        for nm, beats in seq:
            if nm is not None:
                self.add(t, beats * legato, midi(nm), vel)
            t += beats
        return t


def _vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append(0x80 | (n & 0x7F))
        n >>= 7
    return bytes(reversed(out))


def _track(events, end_tick):
    """events: (tick, order, bytes).  Note-offs sort before note-ons at the
    same tick; the end of track is placed at end_tick exactly."""
    events = sorted(events, key=lambda e: (e[0], e[1], e[2]))
    data = bytearray()
    now = 0
    for tick, _, msg in events:
        data += _vlq(tick - now) + msg
        now = tick
    data += _vlq(end_tick - now) + b"\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(data)) + bytes(data)


def write_midi(path, tempo_bpm, bars, parts, title):
    import os
    end_tick = bars * 4 * PPQ
    conductor = [
        (0, 0, b"\xff\x03" + _vlq(len(title)) + title.encode("ascii")),
        (0, 1, b"\xff\x58\x04\x04\x02\x18\x08"),
        (0, 2, b"\xff\x51\x03" + struct.pack(">I", int(round(60_000_000 / tempo_bpm)))[1:]),
    ]
    tracks = [_track(conductor, end_tick)]
    for p in parts:
        ch = p.channel
        ev = [(0, 0, b"\xff\x03" + _vlq(len(p.name)) + p.name.encode("ascii"))]
        if ch != 9:
            ev.append((0, 1, bytes([0xC0 | ch, p.program])))
        ev += [(0, 2, bytes([0xB0 | ch, 7, p.volume])),
               (0, 2, bytes([0xB0 | ch, 10, p.pan])),
               (0, 2, bytes([0xB0 | ch, 91, p.reverb])),
               (0, 2, bytes([0xB0 | ch, 93, p.chorus]))]
        # Notes in ticks; a repeated pitch cuts the one still sounding, and
        # nothing rings past the loop point.
        notes = []
        for start, length, pitch, vel in p.notes:
            on = int(round(start * PPQ))
            off = min(end_tick, int(round((start + length) * PPQ)))
            if off > on:
                notes.append([on, off, pitch, vel])
        notes.sort()
        last = {}
        for nt in notes:
            prev = last.get(nt[2])
            if prev is not None and prev[1] > nt[0]:
                prev[1] = nt[0]
            last[nt[2]] = nt
        for on, off, pitch, vel in notes:
            if off <= on:
                continue
            ev.append((on, 4, bytes([0x90 | ch, pitch, max(1, min(127, vel))])))
            ev.append((off, 3, bytes([0x80 | ch, pitch, 64])))
        tracks.append(_track(ev, end_tick))
    head = b"MThd" + struct.pack(">IHHH", 6, 1, len(tracks), PPQ)
    data = head + b"".join(tracks)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    return data


# ---- the title piece -----------------------------------------------------------

TITLE_CHORDS = (["D", "Bm", "G", "A", "D", "Bm", "Em", "A7"] +
                ["D", "F#m", "G", "D/F#", "Em", "A", "D", "D"] +
                ["G", "A", "F#m", "Bm", "Em", "G", "A", "A7"])

TITLE_MELODY = [
    # A
    [("F#5", 2), ("E5", 1), ("D5", 1)], [("F#5", 1.5), ("G5", 0.5), ("A5", 2)],
    [("B5", 2), ("A5", 1), ("G5", 1)], [("E5", 3), (None, 1)],
    [("F#5", 2), ("A5", 1), ("D6", 1)], [("C#6", 1.5), ("B5", 0.5), ("A5", 1), ("F#5", 1)],
    [("G5", 1.5), ("F#5", 0.5), ("E5", 1), ("G5", 1)], [("F#5", 2), ("E5", 2)],
    # A'
    [("D5", 1), ("F#5", 1), ("A5", 2)], [("C#6", 1.5), ("B5", 0.5), ("A5", 2)],
    [("B5", 1), ("D6", 1), ("B5", 1), ("G5", 1)], [("A5", 3), ("F#5", 1)],
    [("G5", 1.5), ("A5", 0.5), ("B5", 1), ("G5", 1)], [("A5", 2), ("E5", 1), ("C#5", 1)],
    [("D5", 4)], [(None, 2), ("F#5", 1), ("A5", 1)],
    # B
    [("B5", 2), ("A5", 1), ("G5", 1)], [("A5", 2), ("C#6", 1), ("E6", 1)],
    [("C#6", 2), ("A5", 1), ("F#5", 1)], [("D6", 2), ("C#6", 1), ("B5", 1)],
    [("G5", 2), ("B5", 1), ("E6", 1)], [("D6", 2), ("B5", 1), ("G5", 1)],
    [("A5", 3), ("G5", 1)], [("E5", 2), ("C#5", 1), ("E5", 1)],
]


def title_piece():
    harp = Part(0, 46, 92, 52, 60, name="Harp")
    flute = Part(1, 73, 88, 70, 64, name="Flute")
    strings = Part(2, 49, 70, 40, 80, 20, name="Strings")
    bass = Part(3, 43, 84, 58, 50, name="Contrabass")
    celesta = Part(4, 8, 62, 84, 70, name="Celesta")
    for bar, ch in enumerate(TITLE_CHORDS):
        t = bar * 4
        # Harp: a rising and falling arpeggio in eighths, left to ring.
        tones = chord_tones(ch, midi("D3") if ch not in ("Em", "F#m") else midi("E3"), midi("A5"))
        pick = [0, 2, 4, 5, 6, 5, 4, 2]
        for k, idx in enumerate(pick):
            idx = min(idx, len(tones) - 1)
            vel = 64 if k % 2 == 0 else 54
            if k == 0:
                vel = 72
            harp.add(t + 0.5 * k, 1.0, tones[idx], vel)
        # Strings: the chord held through the bar (the last bar rings up to
        # the loop point).
        for p in chord_tones(ch, midi("F#4") if ch != "G" else midi("G4"), midi("E5"))[:3]:
            strings.add(t, 4, p, 46 if bar < 16 else 54)
        # Bass: root, then fifth.
        root = midi(bass_pc(ch) + "2")
        if root < midi("D2"):
            root += 12
        bass.add(t, 1.9, root, 70)
        fifth = root + 7 if ch != "D/F#" else midi("A2")
        bass.add(t + 2, 1.9, fifth if fifth <= midi("D3") else fifth - 12, 60)
        # Celesta: a bell on the off-beats in the middle section.
        if bar >= 16:
            top = chord_tones(ch, midi("A5"), midi("E6"))
            celesta.add(t + 1.5, 0.5, top[0], 48)
            celesta.add(t + 3.5, 0.5, top[-1], 44)
    t = 0
    for bar in TITLE_MELODY:
        t = flute.line(t, bar, vel=78, legato=0.92)
    return [harp, flute, strings, bass, celesta]


# ---- the battle piece -----------------------------------------------------------

BATTLE_CHORDS = (["Am", "Am", "F", "E"] +                                   # intro
                 ["Am", "Am", "Dm", "Dm", "G", "G", "E", "E"] +             # A
                 ["Am", "Am", "Dm", "Dm", "F", "G", "Am", "E"] +            # A'
                 ["F", "G", "C", "Am", "F", "G", "E", "E"] +                # B
                 ["Dm", "Am", "Dm", "Am", "F", "G", "E", "E"] +             # bridge
                 ["Am", "F", "E", "E7"])                                    # tag

BATTLE_LEAD = [
    # A
    [("A4", .5), ("C5", .5), ("E5", 1), ("D5", .5), ("C5", .5), ("B4", .5), ("C5", .5)],
    [("A4", 1.5), ("E4", .5), ("A4", 1), ("B4", 1)],
    [("C5", .5), ("D5", .5), ("F5", 1), ("E5", .5), ("D5", .5), ("C5", .5), ("D5", .5)],
    [("A4", 3), (None, 1)],
    [("B4", .5), ("D5", .5), ("G5", 1), ("F5", .5), ("E5", .5), ("D5", .5), ("E5", .5)],
    [("D5", 1.5), ("B4", .5), ("G4", 1), ("B4", 1)],
    [("G#4", .5), ("B4", .5), ("E5", 1), ("D5", .5), ("C5", .5), ("B4", .5), ("G#4", .5)],
    [("E4", 2), ("G#4", 1), ("B4", 1)],
    # A'
    [("A4", .5), ("C5", .5), ("E5", 1), ("D5", .5), ("C5", .5), ("B4", .5), ("C5", .5)],
    [("E5", 1.5), ("A5", .5), ("G5", 1), ("E5", 1)],
    [("F5", .5), ("E5", .5), ("D5", 1), ("A5", 1), ("F5", 1)],
    [("D5", 3), (None, 1)],
    [("C5", .5), ("F5", .5), ("A5", 1), ("G5", .5), ("F5", .5), ("E5", .5), ("F5", .5)],
    [("D5", .5), ("G5", .5), ("B5", 1), ("A5", .5), ("G5", .5), ("F5", .5), ("D5", .5)],
    [("E5", 1), ("C5", 1), ("A4", 2)],
    [("B4", 1), ("G#4", 1), ("E4", 1), ("C5", 1)],
    # B
    [("A5", 2), ("G5", 1), ("F5", 1)], [("G5", 1.5), ("F5", .5), ("E5", 1), ("D5", 1)],
    [("E5", 2), ("C5", 1), ("E5", 1)], [("A5", 2), ("G5", 1), ("E5", 1)],
    [("F5", 1), ("A5", 1), ("C6", 1.5), ("A5", .5)], [("B5", 1), ("G5", 1), ("D5", 1), ("B4", 1)],
    [("G#5", 2), ("E5", 1), ("B4", 1)], [("E5", 3), (None, 1)],
    # bridge
    [("F5", 4)], [("E5", 4)], [("D5", 2), ("F5", 2)], [("E5", 2), ("C5", 2)],
    [("A5", 2), ("C6", 2)], [("B5", 2), ("D6", 2)], [("E6", 2), ("D6", 1), ("B5", 1)],
    [("G#5", 2), (None, 2)],
    # tag
    [("A5", 1), ("E5", 1), ("C5", 1), ("A4", 1)], [("C5", 1), ("F5", 1), ("A5", 1), ("F5", 1)],
    [("G#5", 1), ("E5", 1), ("B4", 1), ("G#4", 1)],
    [("E4", 1), ("G#4", .5), ("B4", .5), ("D5", 1), ("E5", .5), ("G#5", .5)],
]

KICK, SNARE, HAT, OPEN_HAT, CRASH, TOM_LO, TOM_HI, CLAP = 36, 38, 42, 46, 49, 45, 48, 39


def battle_piece():
    pizz = Part(0, 45, 110, 44, 40, name="Pizzicato")
    lead = Part(1, 71, 96, 74, 50, name="Clarinet")
    brass = Part(2, 61, 74, 56, 50, name="Brass")
    bass = Part(3, 33, 96, 64, 20, name="Bass")
    marimba = Part(4, 12, 80, 88, 40, name="Marimba")
    strings = Part(5, 48, 62, 36, 70, name="Strings")
    drums = Part(9, 0, 92, 64, 30, name="Drums")
    n_bars = len(BATTLE_CHORDS)
    for bar, ch in enumerate(BATTLE_CHORDS):
        t = bar * 4
        section = "intro" if bar < 4 else "A" if bar < 20 else "B" if bar < 28 else \
            "bridge" if bar < 36 else "tag"
        tones = chord_tones(ch, midi("A3") if ch not in ("F", "G") else midi("F3"), midi("E5"))
        # Pizzicato ostinato in eighths.
        pat = [0, 2, 3, 2, 0, 2, 4, 2]
        for k, idx in enumerate(pat):
            pizz.add(t + 0.5 * k, 0.4, tones[min(idx, len(tones) - 1)], 100 if k % 4 == 0 else 84)
        # Bass: driving eighths with octave leaps.
        root = midi(bass_pc(ch) + "2")
        if root > midi("E2") + 7:
            root -= 12
        if section == "intro" and bar < 2:
            for k, off in enumerate([0, 0, 0, 0, 0, 0, 0, 0]):
                bass.add(t + 0.5 * k, 0.42, root + off, 88 if k in (0, 4) else 70)
        else:
            for k, off in enumerate([0, 0, 12, 0, 0, 7, 12, 0]):
                bass.add(t + 0.5 * k, 0.42, root + off, 96 if k in (0, 4) else 78)
        # Strings: sustained chords in B and the bridge; every bar ends where
        # the next begins, so the last bar sounds up to the loop point.
        if section in ("intro", "B", "bridge", "tag"):
            for p in chord_tones(ch, midi("E4"), midi("E5"))[:3]:
                strings.add(t, 4, p, 58 if section != "intro" else 50)
        # Brass stabs in B and the tag.
        if section in ("B", "tag"):
            for p in chord_tones(ch, midi("G4"), midi("G5"))[:3]:
                brass.add(t, 0.4, p, 84)
                brass.add(t + 1.5, 0.4, p, 76)
        # Marimba: sixteenth figure in the bridge, offbeat answers elsewhere.
        if section == "bridge":
            mt = chord_tones(ch, midi("A4"), midi("A6"))
            fig = [0, 1, 2, 3, 2, 1, 2, 3, 4, 3, 2, 1, 2, 3, 2, 1]
            for k, idx in enumerate(fig):
                marimba.add(t + 0.25 * k, 0.24, mt[min(idx, len(mt) - 1)], 70 if k % 4 == 0 else 56)
        elif section in ("A", "tag"):
            mt = chord_tones(ch, midi("E5"), midi("E6"))
            marimba.add(t + 1.5, 0.3, mt[1], 60)
            marimba.add(t + 3.5, 0.3, mt[2], 56)
        # Drums.
        first_of_section = bar in (4, 20, 28, 36)
        if first_of_section:
            drums.add(t, 1.0, CRASH, 100)
        for k in range(8):
            if section == "intro" and bar < 2:
                drums.add(t + 0.5 * k, 0.2, HAT, 70 if k % 2 == 0 else 52)
                if k in (0, 4):
                    drums.add(t + 0.5 * k, 0.3, KICK, 96)
                continue
            drums.add(t + 0.5 * k, 0.2, OPEN_HAT if (k == 7 and bar % 2 == 1) else HAT,
                      76 if k % 2 == 0 else 56)
        if not (section == "intro" and bar < 2):
            for b in (0, 2.5) if section != "bridge" else (0,):
                drums.add(t + b, 0.3, KICK, 104)
            if section == "bridge":
                drums.add(t + 2, 0.3, KICK, 92)
            drums.add(t + 1, 0.3, SNARE, 96)
            drums.add(t + 3, 0.3, SNARE, 100)
        # Fill in the last bar of every section: toms on the last beat.
        if bar in (3, 19, 27, 35, n_bars - 1):
            for k, (d, v) in enumerate(((TOM_HI, 90), (TOM_HI, 84), (TOM_LO, 92), (TOM_LO, 98))):
                drums.add(t + 3 + 0.25 * k, 0.2, d, v)
    t = 4 * 4  # the lead enters after the intro
    for bar in BATTLE_LEAD:
        t = lead.line(t, bar, vel=90, legato=0.9)
    return [pizz, lead, brass, bass, marimba, strings, drums]


def build(out_dir):
    import os
    write_midi(os.path.join(out_dir, "title.mid"), 76, len(TITLE_CHORDS), title_piece(), "Velmora title")
    write_midi(os.path.join(out_dir, "battle.mid"), 138, len(BATTLE_CHORDS), battle_piece(), "Velmora battle")
