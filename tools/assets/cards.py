"""The card sheet, data/cgrp/card.png (512 x 512).

Regions (u, v, w, h), as the table drawing uses them:
  face of code c (1..52)   (((c-1) % 10) * 48, ((c-1) // 10) * 64, 48, 64)
  joker                     (416, 448, 48, 64)
  card back                 (464, 448, 48, 64)
  selection marker j        (32j + 1, 447, 32, 64)
  set button                (432, 368, 80, 80)
  plates win/lose/draw p    (128p, 384, 128, 64)
  digit d                   (210 + 20d, 476, 20, 36)
  menu button i             (170 + 80i, 448, 80, 28)
  answer c (yes, no)        (432 + 40c, 320, 40, 28)
  battle burst v (11..15)   (48v - 430, 322, 44, 60)
  shade texel               (171, 510)
"""
import math

from PIL import Image, ImageDraw, ImageFilter

from .common import (SS, canvas, down, font, rgba, mix, text_mask, solid,
                     layer, shadow, outline_mask, gradient_fill,
                     IVORY, IVORY_SHADE, CARD_EDGE, RED, RED_DARK, NAVY,
                     NAVY_DARK, GOLD, GOLD_LIGHT, GOLD_DARK, BURGUNDY,
                     BURGUNDY_DARK, CREAM, INK, SHADE, PURPLE, FELT, FELT_DARK,
                     SUIT_COLOURS)
from .suits import suit_mask

CARD_W, CARD_H = 48, 64
RANKS = ["A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"]

FACE_REGION = lambda c: (((c - 1) % 10) * 48, ((c - 1) // 10) * 64, 48, 64)
JOKER_REGION = (416, 448, 48, 64)
BACK_REGION = (464, 448, 48, 64)
MARKER_REGION = lambda j: (32 * j + 1, 447, 32, 64)
SET_REGION = (432, 368, 80, 80)
PLATE_REGION = lambda p: (128 * p, 384, 128, 64)
DIGIT_REGION = lambda d: (210 + 20 * d, 476, 20, 36)
MENU_REGION = lambda i: (170 + 80 * i, 448, 80, 28)
ANSWER_REGION = lambda c: (432 + 40 * c, 320, 40, 28)
BURST_REGION = lambda v: (48 * v - 430, 322, 44, 60)
SHADE_TEXEL = (171, 510)
SHADE_PAD = (164, 478, 43, 34)   # a block of the shade colour round the texel


# ---- helpers ---------------------------------------------------------------

def _pip(img, suit, cx, cy, size, colour=None, outline=None, outline_w=0):
    """Paste a suit pip of size (final pixels) centred at (cx, cy) (final
    pixels, may be fractional) onto the supersampled img."""
    s = int(round(size * SS))
    m = suit_mask(suit, s)
    x = int(round(cx * SS - s / 2))
    y = int(round(cy * SS - s / 2))
    if outline is not None and outline_w > 0:
        pad = int(outline_w * SS) + 2
        big = Image.new("L", (s + 2 * pad, s + 2 * pad), 0)
        big.paste(m, (pad, pad))
        big = outline_mask(big, int(outline_w * SS))
        layer(img, solid(big.size, outline, big), (x - pad, y - pad))
    col = colour if colour is not None else SUIT_COLOURS[suit]
    layer(img, solid((s, s), col, m), (x, y))


def _text(img, text, face, px, cx, cy, colour, scale_x=1.0, anchor="mm",
          outline=None, outline_w=0, shadow_off=None, shadow_alpha=0):
    """Draw text centred (by anchor) at final-pixel position (cx, cy)."""
    W, H = img.size
    fnt = font(face, px * SS)
    m = text_mask(text, fnt, (W, H), (cx * SS, cy * SS), anchor=anchor,
                  scale_x=scale_x)
    if shadow_off is not None:
        om = outline_mask(m, int(outline_w * SS)) if outline_w else m
        layer(img, shadow(om, (int(shadow_off[0] * SS), int(shadow_off[1] * SS)),
                          SS * 0.8, shadow_alpha))
    if outline is not None and outline_w:
        om = outline_mask(m, int(round(outline_w * SS)))
        layer(img, solid((W, H), outline, om))
    layer(img, solid((W, H), colour, m))
    return m


def _card_body(fill_top, fill_bottom, edge):
    """The common card silhouette: 48 x 64, rounded, a one-pixel edge line.
    Every card region shares it, so where faces touch in the sheet their
    edge columns agree and filtering across the seam brings in nothing new."""
    img = canvas(CARD_W, CARD_H)
    W, H = img.size
    m = Image.new("L", (W, H), 0)
    ImageDraw.Draw(m).rounded_rectangle((0, 0, W - 1, H - 1), radius=5 * SS, fill=255)
    layer(img, solid((W, H), edge, m))
    inner = Image.new("L", (W, H), 0)
    ImageDraw.Draw(inner).rounded_rectangle((SS, SS, W - 1 - SS, H - 1 - SS),
                                            radius=4 * SS, fill=255)
    layer(img, gradient_fill(inner, fill_top, fill_bottom))
    return img


# ---- card faces -------------------------------------------------------------

def _crown(img, cx, top, width, height, kind, colour, edge):
    """A small crown (K), coronet (Q) or cap (J) above the central pip."""
    W, H = img.size
    m = Image.new("L", (W, H), 0)
    d = ImageDraw.Draw(m)
    x0 = (cx - width / 2) * SS
    x1 = (cx + width / 2) * SS
    y0 = top * SS
    y1 = (top + height) * SS
    band = (y1 - y0) * 0.32
    if kind == "K":
        pts = [(x0, y1), (x0, y0 + (y1 - y0) * 0.25), (x0 + (x1 - x0) * 0.25, y1 - band * 1.6),
               (x0 + (x1 - x0) * 0.5, y0), (x0 + (x1 - x0) * 0.75, y1 - band * 1.6),
               (x1, y0 + (y1 - y0) * 0.25), (x1, y1)]
        d.polygon(pts, fill=255)
        r = SS * 1.1
        for (px, py) in ((x0, y0 + (y1 - y0) * 0.25), (x0 + (x1 - x0) * 0.5, y0),
                         (x1, y0 + (y1 - y0) * 0.25)):
            d.ellipse((px - r, py - r, px + r, py + r), fill=255)
    elif kind == "Q":
        n = 5
        pts = [(x0, y1)]
        for i in range(n):
            a = x0 + (x1 - x0) * i / (n - 1)
            pts.append((a, y0 + (y1 - y0) * (0.15 if i % 2 == 0 else 0.45)))
            if i < n - 1:
                pts.append((a + (x1 - x0) / (2 * (n - 1)), y1 - band * 1.3))
        pts.append((x1, y1))
        d.polygon(pts, fill=255)
        r = SS * 0.9
        for i in range(0, n, 2):
            a = x0 + (x1 - x0) * i / (n - 1)
            py = y0 + (y1 - y0) * 0.15
            d.ellipse((a - r, py - r, a + r, py + r), fill=255)
    else:  # J: a circlet with a single jewel
        d.rectangle((x0, y1 - band * 1.5, x1, y1), fill=255)
        mid = (x0 + x1) / 2
        d.polygon([(mid - (x1 - x0) * 0.22, y1 - band * 1.4), (mid, y0 + (y1 - y0) * 0.05),
                   (mid + (x1 - x0) * 0.22, y1 - band * 1.4)], fill=255)
        for sx in (x0, x1):
            d.polygon([(sx - (x1 - x0) * 0.08 if sx == x0 else sx + (x1 - x0) * 0.08, y1 - band * 1.5),
                       (sx, y0 + (y1 - y0) * 0.42),
                       (sx + (x1 - x0) * 0.16 if sx == x0 else sx - (x1 - x0) * 0.16, y1 - band * 1.5)],
                      fill=255)
    ring = outline_mask(m, SS)
    layer(img, solid((W, H), edge, ring))
    layer(img, solid((W, H), colour, m))


def card_face(code, scale=1):
    suit = (code - 1) // 13
    rank = (code - 1) % 13
    col = SUIT_COLOURS[suit]
    img = _card_body(IVORY, IVORY_SHADE, CARD_EDGE)
    label = RANKS[rank]
    # Corner index: rank over a small pip.
    _text(img, label, "sans-bold", 15, 9.0, 10.0, col,
          scale_x=0.66 if len(label) > 1 else 0.9)
    _pip(img, suit, 9.5, 26.0, 12.0)
    if rank == 0:
        # Aces: the biggest pip, in a thin gold ring.
        W, H = img.size
        ring = Image.new("L", (W, H), 0)
        r1, r0 = 15.5 * SS, 14.5 * SS
        cx, cy = 27.5 * SS, 39 * SS
        ImageDraw.Draw(ring).ellipse((cx - r1, cy - r1, cx + r1, cy + r1), fill=255)
        ImageDraw.Draw(ring).ellipse((cx - r0, cy - r0, cx + r0, cy + r0), fill=0)
        layer(img, solid((W, H), GOLD, ring))
        _pip(img, suit, 27.5, 39, 22)
    elif rank >= 10:
        # Court cards: a tinted panel, a crown, a pip.
        W, H = img.size
        panel = Image.new("L", (W, H), 0)
        ImageDraw.Draw(panel).rounded_rectangle(
            (15 * SS, 17 * SS, 44 * SS, 60 * SS), radius=3 * SS, fill=255)
        edge = outline_mask(panel, SS)
        layer(img, solid((W, H), GOLD, edge))
        layer(img, gradient_fill(panel, mix(IVORY, col, 0.10), mix(IVORY, col, 0.22)))
        _crown(img, 29.5, 20.5, 18, 11, label, GOLD, GOLD_DARK)
        _pip(img, suit, 29.5, 45, 19)
    else:
        _pip(img, suit, 27.5, 39, 23)
    return down(img, SS // scale)


def joker_face(scale=1):
    img = _card_body(IVORY, IVORY_SHADE, CARD_EDGE)
    W, H = img.size
    # Index: the word stacked down the corner.
    for i, ch in enumerate("JOKER"):
        _text(img, ch, "sans-bold", 8.5, 7.0, 7.5 + 8.2 * i, PURPLE)
    # A jester's cap: three drooping points with bells, over a gold star.
    cx = 28.5
    hat = [
        ((cx - 10, 30), (cx - 15, 13), (cx - 5, 28), PURPLE),
        ((cx + 10, 30), (cx + 15, 13), (cx + 5, 28), RED),
        ((cx - 6, 30), (cx, 6), (cx + 6, 30), (200, 150, 40)),
    ]
    for a, tip, b, colour in hat:
        m = Image.new("L", (W, H), 0)
        d = ImageDraw.Draw(m)
        pts = []
        n = 16
        for k in range(n + 1):  # curved left flank
            t = k / n
            x = a[0] + (tip[0] - a[0]) * t + math.sin(math.pi * t) * 2.2 * (1 if tip[0] <= cx else -1)
            y = a[1] + (tip[1] - a[1]) * t
            pts.append((x * SS, y * SS))
        for k in range(n + 1):
            t = k / n
            x = tip[0] + (b[0] - tip[0]) * t
            y = tip[1] + (b[1] - tip[1]) * t
            pts.append((x * SS, y * SS))
        d.polygon(pts, fill=255)
        layer(img, solid((W, H), INK, outline_mask(m, SS)))
        layer(img, solid((W, H), colour, m))
    band = Image.new("L", (W, H), 0)
    ImageDraw.Draw(band).rounded_rectangle(((cx - 12) * SS, 29 * SS, (cx + 12) * SS, 33.5 * SS),
                                           radius=2 * SS, fill=255)
    layer(img, solid((W, H), INK, outline_mask(band, SS)))
    layer(img, solid((W, H), GOLD, band))
    for (bx, by) in ((cx - 15, 13), (cx + 15, 13), (cx, 6)):
        bell = Image.new("L", (W, H), 0)
        r = 2.3 * SS
        ImageDraw.Draw(bell).ellipse((bx * SS - r, by * SS - r, bx * SS + r, by * SS + r), fill=255)
        layer(img, solid((W, H), INK, outline_mask(bell, SS)))
        layer(img, solid((W, H), GOLD_LIGHT, bell))
    # The star.
    star = Image.new("L", (W, H), 0)
    pts = []
    scx, scy, ro, ri = cx * SS, 46 * SS, 12 * SS, 5.2 * SS
    for k in range(10):
        a = -math.pi / 2 + k * math.pi / 5
        r = ro if k % 2 == 0 else ri
        pts.append((scx + r * math.cos(a), scy + r * math.sin(a)))
    ImageDraw.Draw(star).polygon(pts, fill=255)
    layer(img, solid((W, H), RED_DARK, outline_mask(star, SS)))
    layer(img, gradient_fill(star, GOLD_LIGHT, (222, 150, 40)))
    return down(img, SS // scale)


def card_back(scale=1):
    img = _card_body(BURGUNDY, BURGUNDY_DARK, CARD_EDGE)
    W, H = img.size
    # Gold frame.
    frame = Image.new("L", (W, H), 0)
    d = ImageDraw.Draw(frame)
    d.rounded_rectangle((3 * SS, 3 * SS, W - 1 - 3 * SS, H - 1 - 3 * SS), radius=3 * SS,
                        outline=255, width=SS)
    layer(img, solid((W, H), GOLD, frame))
    # Lattice inside the frame.
    lat = Image.new("L", (W, H), 0)
    d = ImageDraw.Draw(lat)
    step = 6 * SS
    for k in range(-20, 30):
        x = k * step
        d.line((x, 0, x + H, H), fill=255, width=SS // 2 + 1)
        d.line((x, 0, x - H, H), fill=255, width=SS // 2 + 1)
    clip = Image.new("L", (W, H), 0)
    ImageDraw.Draw(clip).rounded_rectangle((5 * SS, 5 * SS, W - 1 - 5 * SS, H - 1 - 5 * SS),
                                           radius=2 * SS, fill=255)
    lat = Image.composite(lat, Image.new("L", (W, H), 0), clip)
    lat = lat.point(lambda v: v * 110 // 255)
    layer(img, solid((W, H), (200, 96, 104), lat))
    # Central medallion: a gold lozenge holding a V.
    med = Image.new("L", (W, H), 0)
    cx, cy = W / 2, H / 2
    rx, ry = 12 * SS, 15 * SS
    ImageDraw.Draw(med).polygon([(cx, cy - ry), (cx + rx, cy), (cx, cy + ry), (cx - rx, cy)], fill=255)
    layer(img, solid((W, H), BURGUNDY_DARK, outline_mask(med, SS * 2)))
    layer(img, gradient_fill(med, GOLD_LIGHT, GOLD))
    _text(img, "V", "serif-bold", 15, 24, 32.5, BURGUNDY)
    return down(img, SS // scale)


# ---- selection markers, set button -------------------------------------------

def marker(j):
    """32 x 64: a numbered gold badge with a pointer, above the chosen card.
    The outer ring of pixels stays clear (the marker is drawn rotated)."""
    img = canvas(32, 64)
    W, H = img.size
    cx, cy, r = 16, 13.5, 11
    ptr = Image.new("L", (W, H), 0)
    ImageDraw.Draw(ptr).polygon([((cx - 6) * SS, (cy + 7) * SS), ((cx + 6) * SS, (cy + 7) * SS),
                                 (cx * SS, (cy + 21) * SS)], fill=255)
    badge = Image.new("L", (W, H), 0)
    ImageDraw.Draw(badge).ellipse(((cx - r) * SS, (cy - r) * SS, (cx + r) * SS, (cy + r) * SS), fill=255)
    both = Image.composite(Image.new("L", (W, H), 255), ptr, badge)
    layer(img, shadow(both, (SS, SS), SS, 110))
    layer(img, solid((W, H), GOLD_DARK, outline_mask(both, SS)))
    layer(img, gradient_fill(both, GOLD_LIGHT, GOLD))
    inner = Image.new("L", (W, H), 0)
    r2 = r - 2.5
    ImageDraw.Draw(inner).ellipse(((cx - r2) * SS, (cy - r2) * SS, (cx + r2) * SS, (cy + r2) * SS), fill=255)
    layer(img, gradient_fill(inner, NAVY, NAVY_DARK))
    _text(img, str(j + 1), "sans-bold", 14, cx, cy + 0.5, GOLD_LIGHT)
    out = down(img)
    return _clear_ring(out)


def set_button():
    img = canvas(80, 80)
    W, H = img.size
    c = W / 2
    disc = Image.new("L", (W, H), 0)
    r = 37.5 * SS
    ImageDraw.Draw(disc).ellipse((c - r, c - r, c + r, c + r), fill=255)
    layer(img, shadow(disc, (0, SS), SS * 1.5, 120))
    layer(img, gradient_fill(disc, GOLD_LIGHT, GOLD_DARK))
    inner = Image.new("L", (W, H), 0)
    r = 32.5 * SS
    ImageDraw.Draw(inner).ellipse((c - r, c - r, c + r, c + r), fill=255)
    layer(img, solid((W, H), GOLD_DARK, outline_mask(inner, SS)))
    layer(img, gradient_fill(inner, (40, 128, 88), FELT_DARK))
    # Five small card outlines fanned above the word: the row being set.
    for k in range(5):
        m = Image.new("L", (W, H), 0)
        x = (24 + 7 * k) * SS
        ImageDraw.Draw(m).rounded_rectangle((x, 19 * SS, x + 5 * SS, 27 * SS), radius=SS, fill=255)
        layer(img, solid((W, H), CREAM, m))
    _text(img, "SET", "serif-bold", 21, 40, 45, GOLD_LIGHT, outline=FELT_DARK, outline_w=1,
          shadow_off=(0, 1.2), shadow_alpha=160)
    m = Image.new("L", (W, H), 0)
    ImageDraw.Draw(m).polygon([(34 * SS, 56 * SS), (46 * SS, 56 * SS), (40 * SS, 62 * SS)], fill=255)
    layer(img, solid((W, H), GOLD_LIGHT, m))
    return _clear_ring(down(img))


# ---- plates, digits, buttons, answers ----------------------------------------

PLATE_STYLE = [
    ("WIN", (250, 222, 128), (196, 142, 44), INK, (110, 72, 16)),
    ("LOSE", (70, 92, 140), (30, 40, 76), CREAM, (14, 20, 40)),
    ("DRAW", (120, 134, 120), (62, 76, 66), CREAM, (26, 34, 28)),
]


def plate(p):
    text, top, bottom, ink, edge = PLATE_STYLE[p]
    img = canvas(128, 64)
    W, H = img.size
    body = Image.new("L", (W, H), 0)
    ImageDraw.Draw(body).rounded_rectangle((2 * SS, 3 * SS, W - 1 - 2 * SS, H - 1 - 3 * SS),
                                           radius=9 * SS, fill=255)
    layer(img, shadow(body, (0, SS), SS, 120))
    layer(img, solid((W, H), GOLD_DARK, outline_mask(body, SS)))
    layer(img, solid((W, H), GOLD_LIGHT, body))
    inner = Image.new("L", (W, H), 0)
    ImageDraw.Draw(inner).rounded_rectangle((5 * SS, 6 * SS, W - 1 - 5 * SS, H - 1 - 6 * SS),
                                            radius=7 * SS, fill=255)
    layer(img, gradient_fill(inner, top, bottom))
    hi = Image.new("L", (W, H), 0)
    ImageDraw.Draw(hi).rounded_rectangle((8 * SS, 8 * SS, W - 1 - 8 * SS, 24 * SS), radius=6 * SS, fill=255)
    layer(img, solid((W, H), (255, 255, 255), hi.point(lambda v: v * 40 // 255)))
    _text(img, text, "serif-bold", 30, 64, 32.5, ink, shadow_off=(0, 1.5),
          shadow_alpha=90 if ink == INK else 160)
    out = _clear_ring(down(img))
    # The bottom row is also the top row of the selection markers, which are
    # drawn rotated: keep the two rows above the seam clear as well.
    px = out.load()
    for x in range(128):
        px[x, 62] = (0, 0, 0, 0)
    return out


def digit(d, w=20, h=36, px=33, colour=CREAM, edge=INK):
    img = canvas(w, h)
    _text(img, str(d), "sans-bold", px, w / 2, h / 2, colour, scale_x=0.72,
          outline=edge, outline_w=1.6, shadow_off=(0.6, 1.4), shadow_alpha=150)
    return _clear_ring(down(img))


def button(w, h, label, top, bottom, ink, px=12, scale_x=1.0, edge=GOLD):
    img = canvas(w, h)
    W, H = img.size
    body = Image.new("L", (W, H), 0)
    ImageDraw.Draw(body).rounded_rectangle((1.5 * SS, 1.5 * SS, W - 1 - 1.5 * SS, H - 1 - 1.5 * SS),
                                           radius=6 * SS, fill=255)
    layer(img, solid((W, H), edge, outline_mask(body, SS // 2 + 1)))
    layer(img, gradient_fill(body, top, bottom))
    hi = Image.new("L", (W, H), 0)
    ImageDraw.Draw(hi).rounded_rectangle((4 * SS, 3 * SS, W - 1 - 4 * SS, H / 2), radius=4 * SS, fill=255)
    layer(img, solid((W, H), (255, 255, 255), hi.point(lambda v: v * 30 // 255)))
    lines = label.split("\n")
    if len(lines) == 1:
        _text(img, label, "sans-bold", px, w / 2, h / 2 + 0.5, ink, scale_x=scale_x,
              shadow_off=(0, 1), shadow_alpha=140)
    else:
        for k, line in enumerate(lines):
            _text(img, line, "sans-bold", px, w / 2, h / 2 + (k - (len(lines) - 1) / 2) * (px + 0.5) + 0.5,
                  ink, scale_x=scale_x, shadow_off=(0, 1), shadow_alpha=140)
    return _clear_ring(down(img))


MENU_LABELS = ["Return\nto title", "Clear\nrecords", "Close"]


def menu_button(i):
    return button(80, 28, MENU_LABELS[i], (52, 70, 116), NAVY_DARK, CREAM,
                  px=10.5 if i < 2 else 12.5)


def answer(c):
    if c == 0:
        return button(40, 28, "Yes", (54, 140, 92), (16, 66, 40), CREAM, px=12)
    return button(40, 28, "No", (186, 52, 62), (96, 16, 28), CREAM, px=12)


# ---- battle bursts -----------------------------------------------------------

def burst(v):
    """44 x 60: a starburst over the winning suit (11..14) or over a two
    (15, the two that beat the joker).  Drawn enlarged and fading."""
    img = canvas(44, 60)
    W, H = img.size
    cx, cy = 22 * SS, 30 * SS
    ray = Image.new("L", (W, H), 0)
    pts = []
    n = 14
    for k in range(2 * n):
        a = -math.pi / 2 + k * math.pi / n
        rx = (20.5 if k % 2 == 0 else 11) * SS
        ry = (28.5 if k % 2 == 0 else 15) * SS
        pts.append((cx + rx * math.cos(a), cy + ry * math.sin(a)))
    ImageDraw.Draw(ray).polygon(pts, fill=255)
    ray = ray.filter(ImageFilter.GaussianBlur(SS * 0.6))
    glow_top, glow_bottom = ((255, 248, 210), (250, 190, 60)) if v != 15 else ((250, 226, 255), (176, 96, 220))
    layer(img, gradient_fill(ray, glow_top, glow_bottom))
    core = Image.new("L", (W, H), 0)
    r = 13 * SS
    ImageDraw.Draw(core).ellipse((cx - r, cy - r, cx + r, cy + r), fill=255)
    core = core.filter(ImageFilter.GaussianBlur(SS * 1.2))
    layer(img, solid((W, H), (255, 255, 240), core))
    if v < 15:
        suit = v - 11
        _pip(img, suit, 22, 30, 20, outline=(255, 255, 255), outline_w=1.6)
    else:
        _text(img, "2", "serif-bold", 27, 22, 30.5, PURPLE, outline=(255, 255, 255), outline_w=1.6)
    return _clear_ring(down(img))


# ---- the sheet -----------------------------------------------------------------

def _clear_ring(img):
    """Make the outermost ring of pixels fully transparent."""
    w, h = img.size
    px = img.load()
    for x in range(w):
        px[x, 0] = (0, 0, 0, 0)
        px[x, h - 1] = (0, 0, 0, 0)
    for y in range(h):
        px[0, y] = (0, 0, 0, 0)
        px[w - 1, y] = (0, 0, 0, 0)
    return img


def build_sheet():
    sheet = Image.new("RGBA", (512, 512), (0, 0, 0, 0))
    for c in range(1, 53):
        u, v, _, _ = FACE_REGION(c)
        sheet.paste(card_face(c), (u, v))
    sheet.paste(joker_face(), JOKER_REGION[:2])
    sheet.paste(card_back(), BACK_REGION[:2])
    for j in range(5):
        sheet.paste(marker(j), MARKER_REGION(j)[:2])
    sheet.paste(set_button(), SET_REGION[:2])
    for p in range(3):
        sheet.paste(plate(p), PLATE_REGION(p)[:2])
    for d in range(10):
        sheet.paste(digit(d), DIGIT_REGION(d)[:2])
    for i in range(3):
        sheet.paste(menu_button(i), MENU_REGION(i)[:2])
    for c in range(2):
        sheet.paste(answer(c), ANSWER_REGION(c)[:2])
    for v in range(11, 16):
        sheet.paste(burst(v), BURST_REGION(v)[:2])
    x, y, w, h = SHADE_PAD
    sheet.paste(Image.new("RGBA", (w, h), rgba(SHADE)), (x, y))
    return sheet
