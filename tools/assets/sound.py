"""The game's sound cues, synthesised: data/csnd/*.wav (44100 Hz, 16-bit mono).

Plain Python (no numpy): additive tones, a little FM, filtered noise, and
envelopes.  Every cue is faded in and out over a few milliseconds, brought to
one loudness (gated RMS, see loudness()) and kept at or below -1 dBFS.
"""
import math
import struct
import wave

RATE = 44100
TARGET_DB = -17.0        # gated RMS of every cue
PEAK_LIMIT = 10 ** (-1.2 / 20)   # a little under -1 dBFS, for rounding
FADE_IN = 0.003
FADE_OUT = 0.012


def n_of(sec):
    return int(round(sec * RATE))


def silence(sec):
    return [0.0] * n_of(sec)


def add(dst, src, at=0.0, gain=1.0):
    """Mix src into dst starting at time at (seconds); dst grows as needed."""
    o = n_of(at)
    need = o + len(src)
    if need > len(dst):
        dst.extend([0.0] * (need - len(dst)))
    for i, v in enumerate(src):
        dst[o + i] += v * gain
    return dst


class Noise:
    """A small xorshift generator: the same noise on every run."""
    def __init__(self, seed):
        self.s = (seed * 2654435761) & 0xFFFFFFFF or 1

    def next(self):
        s = self.s
        s ^= (s << 13) & 0xFFFFFFFF
        s ^= s >> 17
        s ^= (s << 5) & 0xFFFFFFFF
        self.s = s
        return s / 2147483648.0 - 1.0


def noise(sec, seed):
    g = Noise(seed)
    return [g.next() for _ in range(n_of(sec))]


def env_perc(sec, attack, tau, hold=0.0):
    """Attack ramp (raised cosine), optional hold, then exponential decay."""
    n = n_of(sec)
    a = max(1, n_of(attack))
    h = n_of(hold)
    out = []
    for i in range(n):
        if i < a:
            out.append(0.5 - 0.5 * math.cos(math.pi * i / a))
        elif i < a + h:
            out.append(1.0)
        else:
            out.append(math.exp(-(i - a - h) / (tau * RATE)))
    return out


def env_swell(sec, peak_at, rise_pow=2.0, fall_pow=1.5):
    n = n_of(sec)
    p = max(1, int(n * peak_at))
    out = []
    for i in range(n):
        if i < p:
            out.append((i / p) ** rise_pow)
        else:
            out.append((1 - (i - p) / max(1, n - p)) ** fall_pow)
    return out


def tone(freq, sec, partials=((1, 1.0),), attack=0.004, tau=0.2, hold=0.0,
         vibrato=0.0, vib_rate=5.5, glide=None, bright_tau=None):
    """An additive tone.  partials: (ratio, amplitude[, extra decay factor]).
    glide: (f_end, seconds) slides the pitch; bright_tau makes the upper
    partials die away faster (a plucked or struck sound)."""
    n = n_of(sec)
    env = env_perc(sec, attack, tau, hold)
    out = [0.0] * n
    phase = [0.0] * len(partials)
    for i in range(n):
        t = i / RATE
        f = freq
        if glide is not None:
            f_end, gs = glide
            k = min(1.0, t / gs)
            f = freq * (f_end / freq) ** k
        if vibrato:
            f *= 1 + vibrato * math.sin(2 * math.pi * vib_rate * t) * min(1.0, t / 0.15)
        s = 0.0
        for k, p in enumerate(partials):
            ratio, amp = p[0], p[1]
            if bright_tau is not None and ratio > 1.01:
                amp *= math.exp(-t * (ratio - 1) / bright_tau)
            if len(p) > 2:
                amp *= math.exp(-t * p[2])
            phase[k] += 2 * math.pi * f * ratio / RATE
            s += amp * math.sin(phase[k])
        out[i] = s * env[i]
    return out


def fm_bell(freq, sec, ratio=1.4, index=3.0, tau=0.35, index_tau=0.12, attack=0.002):
    n = n_of(sec)
    env = env_perc(sec, attack, tau)
    out = []
    for i in range(n):
        t = i / RATE
        idx = index * math.exp(-t / index_tau)
        m = math.sin(2 * math.pi * freq * ratio * t)
        out.append(math.sin(2 * math.pi * freq * t + idx * m) * env[i])
    return out


def biquad_bp(x, f_of_i, q):
    """Band-pass (constant skirt gain) with a centre frequency that may move:
    f_of_i(i) gives the centre in Hz for sample i."""
    y = []
    x1 = x2 = y1 = y2 = 0.0
    for i, v in enumerate(x):
        f = f_of_i(i)
        w = 2 * math.pi * min(f, RATE * 0.45) / RATE
        alpha = math.sin(w) / (2 * q)
        b0 = alpha
        a0 = 1 + alpha
        a1 = -2 * math.cos(w)
        a2 = 1 - alpha
        out = (b0 * v - b0 * x2 - a1 * y1 - a2 * y2) / a0
        x2, x1 = x1, v
        y2, y1 = y1, out
        y.append(out)
    return y


def lowpass(x, cutoff):
    a = math.exp(-2 * math.pi * cutoff / RATE)
    y = []
    s = 0.0
    for v in x:
        s = (1 - a) * v + a * s
        y.append(s)
    return y


def highpass(x, cutoff):
    lp = lowpass(x, cutoff)
    return [a - b for a, b in zip(x, lp)]


def times(x, env):
    return [a * b for a, b in zip(x, env)]


def swish(sec, f0, f1, q, seed, peak_at=0.5, rise=2.0, fall=1.5):
    n = n_of(sec)
    src = noise(sec, seed)
    bp = biquad_bp(src, lambda i: f0 * (f1 / f0) ** (i / max(1, n - 1)), q)
    return times(bp, env_swell(sec, peak_at, rise, fall))


def tap(sec, f, q, tau, seed):
    src = noise(sec, seed)
    bp = biquad_bp(src, lambda i: f, q)
    return times(bp, env_perc(sec, 0.001, tau))


def note(name):
    """Frequency of a note name such as 'C5', 'F#4', 'Bb3' (A4 = 440 Hz)."""
    names = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    semi = names[name[0]]
    rest = name[1:]
    if rest[0] == "#":
        semi += 1
        rest = rest[1:]
    elif rest[0] == "b":
        semi -= 1
        rest = rest[1:]
    octave = int(rest)
    return 440.0 * 2 ** ((semi + 12 * (octave - 4)) / 12)


# ---- timbres -----------------------------------------------------------------

BELL = ((1, 1.0), (2.0, 0.35, 6.0), (3.0, 0.12, 10.0), (4.2, 0.06, 16.0))
MARIMBA = ((1, 1.0), (4.0, 0.25, 30.0), (10.0, 0.05, 60.0))
MALLET = ((1, 1.0), (2.0, 0.2, 12.0), (3.0, 0.08, 20.0))
BRASS = tuple((k, 1.0 / k ** 1.1) for k in range(1, 9))
REED = ((1, 1.0), (3, 0.33), (5, 0.16), (7, 0.08), (2, 0.1))
WOOD = ((1, 1.0), (2.76, 0.35, 40.0), (5.4, 0.12, 80.0))


def arpeggio(notes, step, sec_each, timbre, tau, gain_step=1.0, attack=0.003, start=0.0):
    out = []
    g = 1.0
    for k, nm in enumerate(notes):
        add(out, tone(note(nm), sec_each, timbre, attack=attack, tau=tau), start + step * k, g)
        g *= gain_step
    return out


# ---- the cues ----------------------------------------------------------------

def s_decide():
    out = []
    add(out, tone(note("E6"), 0.22, BELL, tau=0.07), 0.0, 0.8)
    add(out, tone(note("B6"), 0.26, BELL, tau=0.09), 0.06, 1.0)
    return out


def s_cancel():
    out = []
    add(out, tone(note("B5"), 0.2, MALLET, tau=0.06), 0.0, 0.9)
    add(out, tone(note("E5"), 0.26, MALLET, tau=0.08), 0.07, 1.0)
    return out


def s_menu():
    out = swish(0.2, 700, 2600, 1.6, 31, peak_at=0.6)
    add(out, tone(note("A5"), 0.22, MARIMBA, tau=0.06), 0.1, 0.5)
    add(out, tone(note("E6"), 0.2, MARIMBA, tau=0.05), 0.14, 0.35)
    return out


def s_select():
    out = tap(0.06, 2400, 0.9, 0.010, 41)
    add(out, tone(150, 0.1, ((1, 1.0),), attack=0.001, tau=0.03, glide=(90, 0.05)), 0.0, 0.9)
    add(out, tone(note("G5"), 0.16, MARIMBA, tau=0.05), 0.008, 0.35)
    return out


def s_set():
    out = []
    add(out, tone(110, 0.2, ((1, 1.0), (2, 0.3)), attack=0.001, tau=0.06, glide=(70, 0.12)), 0.0, 1.0)
    add(out, tap(0.08, 1800, 0.8, 0.015, 51), 0.0, 0.6)
    for nm in ("C5", "E5", "G5", "C6"):
        add(out, tone(note(nm), 0.5, MALLET, tau=0.14), 0.02, 0.28)
    return out


def s_out():
    out = swish(0.34, 2600, 450, 1.4, 61, peak_at=0.3)
    add(out, tone(note("G5"), 0.3, MALLET, tau=0.1, glide=(note("C5"), 0.22)), 0.04, 0.3)
    return out


def s_open():
    out = tap(0.09, 3200, 1.3, 0.016, 71)
    add(out, tap(0.06, 2200, 1.3, 0.010, 72), 0.022, 0.6)
    return out


def _hit(seed):
    return tap(0.08, 1500, 0.8, 0.012, seed)


def s_p_down():
    out = _hit(81)
    add(out, tone(note("C6"), 0.3, BELL, tau=0.1), 0.0, 0.6)
    add(out, tone(note("G6"), 0.38, BELL, tau=0.12), 0.07, 0.75)
    return out


def s_t_down():
    out = _hit(82)
    add(out, arpeggio(["C6", "E6", "G6"], 0.04, 0.3, BELL, 0.1), 0.0, 0.6)
    shimmer = tone(note("C8"), 0.4, ((1, 1.0), (1.5, 0.5)), attack=0.02, tau=0.12,
                   vibrato=0.01, vib_rate=18)
    add(out, shimmer, 0.1, 0.2)
    return out


def s_j_down():
    out = []
    add(out, fm_bell(900, 0.18, ratio=0.5, index=6, tau=0.05, index_tau=0.05), 0.0, 0.6)
    add(out, tone(1400, 0.14, ((1, 1), (2, 0.4)), attack=0.001, tau=0.04, glide=(300, 0.12)), 0.0, 0.5)
    add(out, arpeggio(["C6", "E6", "G6", "C7"], 0.06, 0.34, BELL, 0.1), 0.14, 0.6)
    return out


def s_p_down2():
    out = _hit(91)
    add(out, tone(note("A4"), 0.32, REED, tau=0.09, bright_tau=0.12), 0.0, 0.55)
    add(out, tone(note("E4"), 0.4, REED, tau=0.11, bright_tau=0.12), 0.08, 0.7)
    return out


def s_t_down2():
    out = _hit(92)
    add(out, arpeggio(["A4", "F4", "D4"], 0.05, 0.34, REED, 0.1), 0.0, 0.55)
    add(out, tone(note("D6"), 0.35, BELL, tau=0.1), 0.12, 0.12)
    return out


def s_j_down2():
    out = []
    add(out, fm_bell(700, 0.18, ratio=0.5, index=6, tau=0.05, index_tau=0.05), 0.0, 0.6)
    add(out, tone(1100, 0.14, ((1, 1), (2, 0.4)), attack=0.001, tau=0.04, glide=(220, 0.12)), 0.0, 0.5)
    add(out, arpeggio(["D5", "Bb4", "F4", "D4"], 0.07, 0.36, REED, 0.1), 0.14, 0.55)
    return out


def s_down():
    out = []
    add(out, tone(note("E5"), 0.14, WOOD, attack=0.001, tau=0.035), 0.0, 0.9)
    add(out, tone(note("E5"), 0.2, WOOD, attack=0.001, tau=0.05), 0.11, 0.9)
    add(out, tone(180, 0.2, ((1, 1.0),), attack=0.001, tau=0.05, glide=(120, 0.12)), 0.11, 0.5)
    return out


def s_kiran():
    out = arpeggio(["C7", "E7", "G7", "C8"], 0.045, 0.5, BELL, 0.16, gain_step=0.9)
    add(out, tone(note("G8") * 0.5, 0.7, ((1, 1.0), (1.5, 0.4)), attack=0.05, tau=0.2,
                  vibrato=0.008, vib_rate=14), 0.1, 0.25)
    return out


def s_shu():
    return swish(0.5, 380, 4200, 2.0, 101, peak_at=0.62, rise=1.6, fall=2.2)


def s_kin():
    out = fm_bell(1760, 0.68, ratio=1.41, index=2.5, tau=0.22, index_tau=0.1)
    add(out, tone(1760 * 2.76, 0.4, ((1, 1.0),), attack=0.001, tau=0.06), 0.0, 0.15)
    return out


def s_kishun():
    out = swish(0.34, 300, 3500, 1.8, 111, peak_at=0.75)
    add(out, fm_bell(note("E7"), 0.6, ratio=1.41, index=2.2, tau=0.2, index_tau=0.1), 0.26, 0.9)
    add(out, tone(note("B6"), 0.5, BELL, tau=0.15), 0.28, 0.35)
    return out


def s_win():
    out = []
    step = 0.11
    for k, nm in enumerate(["G4", "C5", "E5"]):
        add(out, tone(note(nm), 0.16, BRASS, attack=0.012, tau=0.09, hold=0.05, bright_tau=0.25), step * k, 0.5)
    add(out, tone(note("G5"), 0.34, BRASS, attack=0.012, tau=0.16, hold=0.14, bright_tau=0.3), 3 * step, 0.55)
    add(out, tone(note("E5"), 0.14, BRASS, attack=0.012, tau=0.07, hold=0.04, bright_tau=0.25), 3 * step + 0.3, 0.45)
    t = 3 * step + 0.44
    for nm, g in (("C5", 0.32), ("E5", 0.28), ("G5", 0.3), ("C6", 0.34)):
        add(out, tone(note(nm), 1.75, BRASS, attack=0.02, tau=0.55, hold=0.35, vibrato=0.004,
                      bright_tau=0.6), t, g)
    add(out, tone(note("C3"), 1.6, ((1, 1.0), (2, 0.5), (3, 0.2)), attack=0.02, tau=0.5, hold=0.3), t, 0.35)
    add(out, arpeggio(["C7", "E7", "G7"], 0.05, 0.6, BELL, 0.2), t + 0.02, 0.12)
    return out


def s_lose():
    out = []
    seq = [("G4", 0.0, 0.36), ("F4", 0.3, 0.36), ("Eb4", 0.6, 0.36), ("D4", 0.9, 0.5)]
    for nm, at, d in seq:
        add(out, tone(note(nm), d, REED, attack=0.02, tau=0.16, hold=0.12, vibrato=0.006,
                      bright_tau=0.3), at, 0.5)
    t = 1.3
    for nm, g in (("C3", 0.4), ("C4", 0.3), ("Eb4", 0.26), ("G4", 0.24)):
        add(out, tone(note(nm), 1.3, REED, attack=0.05, tau=0.4, hold=0.2, vibrato=0.005,
                      bright_tau=0.25), t, g)
    return out


def s_draw():
    out = []
    add(out, tone(note("G4"), 0.3, MALLET, tau=0.12), 0.0, 0.55)
    add(out, tone(note("D5"), 0.3, MALLET, tau=0.12), 0.2, 0.55)
    t = 0.42
    for nm, g in (("G3", 0.35), ("D4", 0.3), ("G4", 0.3), ("D5", 0.22)):
        add(out, tone(note(nm), 1.2, MALLET, attack=0.01, tau=0.38, vibrato=0.003), t, g)
    return out


def s_cursor():
    out = tone(2200, 0.05, ((1, 1.0), (2.0, 0.2)), attack=0.001, tau=0.010)
    add(out, tap(0.02, 5000, 1.0, 0.003, 121), 0.0, 0.3)
    return out


def s_card():
    out = tap(0.07, 4200, 1.1, 0.014, 131)
    add(out, tone(1250, 0.05, ((1, 1.0),), attack=0.002, tau=0.012), 0.0, 0.35)
    return out


CUES = {
    "decide": s_decide, "cancel": s_cancel, "menu": s_menu, "select": s_select,
    "set": s_set, "out": s_out, "open": s_open, "p_down": s_p_down,
    "t_down": s_t_down, "j_down": s_j_down, "p_down2": s_p_down2,
    "t_down2": s_t_down2, "j_down2": s_j_down2, "down": s_down, "kiran": s_kiran,
    "shu": s_shu, "kin": s_kin, "kishun": s_kishun, "win": s_win, "lose": s_lose,
    "draw": s_draw, "cursor": s_cursor, "card": s_card,
}
LONG_CUES = ("win", "lose", "draw")


# ---- measuring and finishing ---------------------------------------------------

def loudness_db(x):
    """Gated RMS in dBFS: the mean power of the 10 ms windows that lie within
    30 dB of the loudest one.  Short cues and long decays compare fairly."""
    w = n_of(0.010)
    powers = []
    for i in range(0, max(1, len(x) - w + 1), w):
        seg = x[i:i + w]
        powers.append(sum(v * v for v in seg) / len(seg))
    top = max(powers)
    if top <= 0:
        return -200.0
    gate = top * 10 ** (-30 / 10)
    kept = [p for p in powers if p >= gate]
    return 10 * math.log10(sum(kept) / len(kept))


def finish(x):
    """Fade the ends, level to TARGET_DB and keep the peak under -1 dBFS
    (a soft knee on the few loudest samples if needed)."""
    n = len(x)
    # Longer cues get a longer release, so their tails end without a cut.
    fi, fo = n_of(FADE_IN), n_of(max(FADE_OUT, 0.12 * n / RATE))
    x = list(x)
    for i in range(min(fi, n)):
        x[i] *= 0.5 - 0.5 * math.cos(math.pi * i / fi)
    for i in range(min(fo, n)):
        x[n - 1 - i] *= 0.5 - 0.5 * math.cos(math.pi * i / fo)
    g = 10 ** ((TARGET_DB - loudness_db(x)) / 20)
    x = [v * g for v in x]
    knee = PEAK_LIMIT * 0.7
    room = PEAK_LIMIT - knee
    out = []
    for v in x:
        a = abs(v)
        if a > knee:
            a = knee + room * math.tanh((a - knee) / room)
            v = a if v > 0 else -a
        out.append(v)
    out[0] = 0.0
    out[-1] = 0.0
    return out


def to_pcm16(x):
    return b"".join(struct.pack("<h", max(-32767, min(32767, int(round(v * 32767))))) for v in x)


def write_wav(path, x):
    import os
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(to_pcm16(x))


def build_all():
    """name -> finished samples, in a fixed order."""
    return {name: finish(fn()) for name, fn in CUES.items()}
