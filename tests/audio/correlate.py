#!/usr/bin/env python3
"""correlate.py WAV RAW: does the capture RAW (s16le stereo 44100 Hz) hold
the sound of the file WAV?

The file is cut into stretches of two seconds; each is looked for in the
capture at every offset (FFT cross-correlation of the mono signals,
normalised by the energy of both windows).  Short stretches, because the
window's frames follow the wall clock and drift a little against the
samples (a few milliseconds a second on a loaded machine), and an effect is
heard up to a device buffer later than in the file.  Chance is the same
search in the capture played backwards: its loudness and its spectrum, but
not its sound in order.  Exit 0 when the median of the best correlations is
above 0.3 and twice that of chance."""
import sys
import numpy as np

RATE = 44100
SPAN = 2 * RATE


def mono(samples):
    s = samples[: len(samples) // 2 * 2].astype(np.float64).reshape(-1, 2)
    return s.mean(axis=1)


def best(needle, hay):
    n = len(needle)
    size = 1 << int(np.ceil(np.log2(len(hay) + n)))
    c = np.fft.irfft(np.fft.rfft(hay, size) * np.conj(np.fft.rfft(needle, size)), size)[: len(hay) - n + 1]
    e = np.concatenate(([0.0], np.cumsum(hay * hay)))
    win = np.sqrt(np.maximum(e[n:] - e[:-n], 1e-9))
    r = c / (win * np.sqrt(np.sum(needle * needle)))
    i = int(np.argmax(r))
    return r[i], i


x = mono(np.fromfile(sys.argv[1], dtype="<i2", offset=44))
y = mono(np.fromfile(sys.argv[2], dtype="<i2"))
if len(x) < SPAN or len(y) < SPAN:
    sys.exit(f"too short: file {len(x) / RATE:.1f} s, capture {len(y) / RATE:.1f} s")
backwards = y[::-1].copy()
found, chance = [], []
for start in range(0, len(x) - SPAN + 1, SPAN):
    needle = x[start : start + SPAN]
    if np.sqrt(np.mean(needle * needle)) < 30:   # silence says nothing
        continue
    r, at = best(needle, y)
    found.append(r)
    chance.append(best(needle, backwards)[0])
    print(f"{start / RATE:5.1f} s of the file: {r:.3f} at {at / RATE:.3f} s of the capture "
          f"(chance {chance[-1]:.3f})")
if not found:
    sys.exit("the file is silent")
m, c = float(np.median(found)), float(np.median(chance))
print(f"median best correlation {m:.3f}, chance {c:.3f}")
sys.exit(0 if m > 0.3 and m > 2 * c else 1)
