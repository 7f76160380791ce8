"""The four suit shapes, as anti-aliasing-ready masks.

Suits are numbered in the order of the suit cycle: 0 spade (ink), 1 heart
(red), 2 club (ink), 3 diamond (red).  Neighbours in the cycle differ in
colour; suits two apart share one, which is also when rank decides.
"""
import math

from PIL import Image, ImageDraw


def _heart_points(cx, cy, w, h, flip=False, n=160):
    pts = []
    raw = []
    for i in range(n):
        t = 2 * math.pi * i / n
        x = 16 * math.sin(t) ** 3
        y = -(13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t))
        raw.append((x, y))
    xs = [p[0] for p in raw]
    ys = [p[1] for p in raw]
    x0, x1, y0, y1 = min(xs), max(xs), min(ys), max(ys)
    for x, y in raw:
        u = (x - x0) / (x1 - x0) - 0.5
        v = (y - y0) / (y1 - y0) - 0.5
        if flip:
            v = -v
        pts.append((cx + u * w, cy + v * h))
    return pts


def _stem(d, cx, top, bottom, half_w):
    # A flared foot with concave sides.
    pts = []
    n = 24
    for i in range(n + 1):
        t = i / n
        y = top + (bottom - top) * t
        x = cx - (half_w * 0.12 + half_w * 0.88 * t ** 2.2)
        pts.append((x, y))
    for i in range(n, -1, -1):
        t = i / n
        y = top + (bottom - top) * t
        x = cx + (half_w * 0.12 + half_w * 0.88 * t ** 2.2)
        pts.append((x, y))
    d.polygon(pts, fill=255)


def suit_mask(suit, size):
    """An L image size x size holding the suit shape, centred, filling the
    square's height (diamond and heart slightly narrower than tall)."""
    s = size
    m = Image.new("L", (s, s), 0)
    d = ImageDraw.Draw(m)
    if suit == 1:  # heart
        d.polygon(_heart_points(s * 0.5, s * 0.52, s * 0.98, s * 0.90), fill=255)
    elif suit == 3:  # diamond: gently curved sides
        pts = []
        n = 40
        hw, hh = s * 0.40, s * 0.50
        cx, cy = s * 0.5, s * 0.5
        quads = [((0, -1), (1, 0)), ((1, 0), (0, 1)), ((0, 1), (-1, 0)), ((-1, 0), (0, -1))]
        for (ax, ay), (bx, by) in quads:
            for i in range(n):
                t = i / n
                x = ax + (bx - ax) * t
                y = ay + (by - ay) * t
                # pull the edge midpoints slightly inwards
                k = 1 - 0.10 * math.sin(math.pi * t)
                pts.append((cx + x * hw * k, cy + y * hh * k))
        d.polygon(pts, fill=255)
    elif suit == 0:  # spade: an upturned heart on a flared stem
        d.polygon(_heart_points(s * 0.5, s * 0.40, s * 0.94, s * 0.78, flip=True), fill=255)
        _stem(d, s * 0.5, s * 0.58, s * 0.99, s * 0.22)
    elif suit == 2:  # club: three lobes on a flared stem
        r = s * 0.235
        for (x, y) in ((0.5, 0.26), (0.255, 0.575), (0.745, 0.575)):
            d.ellipse((s * x - r, s * y - r, s * x + r, s * y + r), fill=255)
        d.polygon([(s * 0.5, s * 0.30), (s * 0.33, s * 0.60), (s * 0.67, s * 0.60)], fill=255)
        _stem(d, s * 0.5, s * 0.52, s * 0.99, s * 0.21)
    return m
