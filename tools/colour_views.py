#!/usr/bin/python3
"""Writes a picture as it looks in greyscale and to a red-blind eye.

    /usr/bin/python3 tools/colour_views.py IN.png GREY.png PROTANOPIA.png

Greyscale is the usual 8-bit luma; protanopia is the Machado, Oliveira and
Fernandes (2009) matrix at full severity, applied in linear RGB.  The asset
checks (tests/assets/check_legibility.py) measure the suits the same way.
"""
import sys

from PIL import Image

M = ((0.152286, 1.052583, -0.204868),
     (0.114503, 0.786281, 0.099216),
     (-0.003882, -0.048116, 1.051998))


def _to_linear(v):
    c = v / 255.0
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def _to_srgb(c):
    c = max(0.0, min(1.0, c))
    v = c * 12.92 if c <= 0.0031308 else 1.055 * c ** (1 / 2.4) - 0.055
    return int(round(v * 255))


def protanopia(img):
    lin = [_to_linear(v) for v in range(256)]
    src = img.convert("RGB")
    out = Image.new("RGB", src.size)
    cache = {}
    data = []
    for p in src.getdata():
        q = cache.get(p)
        if q is None:
            l = [lin[p[0]], lin[p[1]], lin[p[2]]]
            q = tuple(_to_srgb(sum(M[i][j] * l[j] for j in range(3))) for i in range(3))
            cache[p] = q
        data.append(q)
    out.putdata(data)
    return out


def main():
    src = Image.open(sys.argv[1])
    src.convert("L").convert("RGB").save(sys.argv[2])
    protanopia(src).save(sys.argv[3])


if __name__ == "__main__":
    main()
