"""The table, data/cgrp/back.png (640 x 480).

Quiet reminders of the rules sit where the game never draws: the suit cycle
(top left), the jokers and the two (top right), the rank order (bottom
strip), the combos (bottom right), and faint frames where the two rows go.
Left clear: hands y 384..448 (x 104..552) and y 32..96, rows y 288..352 and
128..192 (x 136..520), plates x 16..112 / 528..624 at y 192..276, the set
button (280, 200, 80, 80).
"""
import math

from PIL import Image, ImageDraw

from .common import (SS, canvas, down, font, solid, layer, shadow, outline_mask,
                     gradient_fill, mix, felt, GOLD, GOLD_LIGHT, GOLD_DARK, INK, CREAM,
                     FELT_DEEP, FELT_DARK, SUIT_COLOURS)
from .cards import _pip, _text, card_face, joker_face

HINT = (226, 218, 188)      # the reminders: cream, drawn at low opacity
HINT_ALPHA = 150


def _hint_text(img, text, px, x, y, anchor="mm", face="sans-bold", alpha=HINT_ALPHA):
    m = Image.new("L", img.size, 0)
    ImageDraw.Draw(m).text((x * SS, y * SS), text, font=font(face, px * SS), fill=255, anchor=anchor)
    layer(img, solid(img.size, HINT, m.point(lambda v: v * alpha // 255)))


def _arrow_arc(img, cx, cy, r, a0, a1, colour, alpha, width=1.4):
    """A clockwise arc from angle a0 to a1 (degrees, 0 = up) ending in a head."""
    W, H = img.size
    m = Image.new("L", (W, H), 0)
    d = ImageDraw.Draw(m)
    pts = []
    n = 24
    for k in range(n + 1):
        a = math.radians(a0 + (a1 - a0) * k / n)
        pts.append(((cx + r * math.sin(a)) * SS, (cy - r * math.cos(a)) * SS))
    d.line(pts, fill=255, width=int(width * SS), joint="curve")
    a = math.radians(a1)
    tip = (cx + r * math.sin(a), cy - r * math.cos(a))
    tx, ty = math.cos(a), math.sin(a)    # tangent (clockwise)
    nx, ny = math.sin(a), -math.cos(a)   # outward normal
    L, Wd = 5.5, 3.2
    head = [((tip[0] + tx * 1.5) * SS, (tip[1] + ty * 1.5) * SS),
            ((tip[0] - tx * L + nx * Wd) * SS, (tip[1] - ty * L + ny * Wd) * SS),
            ((tip[0] - tx * L - nx * Wd) * SS, (tip[1] - ty * L - ny * Wd) * SS)]
    d.polygon(head, fill=255)
    layer(img, solid((W, H), colour, m.point(lambda v: v * alpha // 255)))


def _arrow(img, x0, y0, x1, y1, alpha, colour=HINT, width=1.4):
    W, H = img.size
    m = Image.new("L", (W, H), 0)
    d = ImageDraw.Draw(m)
    d.line((x0 * SS, y0 * SS, x1 * SS, y1 * SS), fill=255, width=int(width * SS))
    ang = math.atan2(y1 - y0, x1 - x0)
    L, Wd = 5.5, 3.2
    tx, ty = math.cos(ang), math.sin(ang)
    d.polygon([((x1 + tx * 1.5) * SS, (y1 + ty * 1.5) * SS),
               ((x1 - tx * L - ty * Wd) * SS, (y1 - ty * L + tx * Wd) * SS),
               ((x1 - tx * L + ty * Wd) * SS, (y1 - ty * L - tx * Wd) * SS)], fill=255)
    layer(img, solid((W, H), colour, m.point(lambda v: v * alpha // 255)))


def _slot_frames(img, y, alpha):
    W, H = img.size
    m = Image.new("L", (W, H), 0)
    d = ImageDraw.Draw(m)
    for j in range(5):
        x = 136 + 80 * j
        d.rounded_rectangle(((x - 3) * SS, (y - 3) * SS, (x + 51) * SS, (y + 67) * SS),
                            radius=7 * SS, outline=255, width=int(1.2 * SS))
    layer(img, solid((W, H), GOLD, m.point(lambda v: v * alpha // 255)))
    fill = Image.new("L", (W, H), 0)
    d = ImageDraw.Draw(fill)
    for j in range(5):
        x = 136 + 80 * j
        d.rounded_rectangle((x * SS, y * SS, (x + 48) * SS, (y + 64) * SS), radius=5 * SS, fill=255)
    layer(img, solid((W, H), FELT_DEEP, fill.point(lambda v: v * 60 // 255)))
    for j in range(5):
        x = 136 + 80 * j
        _hint_text(img, str(j + 1), 13, x + 24, y + 32, face="serif-bold", alpha=70)


def _mini(card, w):
    """A card picture shrunk to width w (premultiplied, Lanczos)."""
    h = card.size[1] * w // card.size[0]
    return card.convert("RGBa").resize((w, h), Image.LANCZOS).convert("RGBA")


def table_picture():
    pic = felt(640, 480, seed=5, centre=(320, 240))
    W, H = 640 * SS, 480 * SS
    ov = canvas(640, 480)
    # A soft inner border.
    m = Image.new("L", (W, H), 0)
    ImageDraw.Draw(m).rounded_rectangle((5 * SS, 5 * SS, W - 1 - 5 * SS, H - 1 - 5 * SS),
                                        radius=12 * SS, outline=255, width=int(1.5 * SS))
    layer(ov, solid((W, H), GOLD, m.point(lambda v: v * 110 // 255)))

    # Where the rows go.
    _slot_frames(ov, 288, 120)
    _slot_frames(ov, 128, 90)
    _hint_text(ov, "YOUR ROW", 10, 64, 312)
    _arrow(ov, 40, 326, 112, 326, HINT_ALPHA)
    _hint_text(ov, "RIVAL ROW", 10, 64, 152)
    _arrow(ov, 40, 166, 112, 166, HINT_ALPHA)

    # Ring where the set button appears, between the rows.
    m = Image.new("L", (W, H), 0)
    c = (320 * SS, 240 * SS)
    r = 43 * SS
    ImageDraw.Draw(m).ellipse((c[0] - r, c[1] - r, c[0] + r, c[1] + r), outline=255, width=int(1.2 * SS))
    layer(ov, solid((W, H), GOLD, m.point(lambda v: v * 70 // 255)))

    # Top left: the suit cycle, each suit beats the next one clockwise.
    cx, cy, r = 56, 70, 31
    _hint_text(ov, "SUITS", 10, cx, 16)
    pos = [(0, -1), (1, 0), (0, 1), (-1, 0)]
    for s in range(4):
        _arrow_arc(ov, cx, cy, r, 90 * s + 20, 90 * s + 70, HINT, HINT_ALPHA)
    disc = Image.new("L", (W, H), 0)
    d = ImageDraw.Draw(disc)
    for dx, dy in pos:
        x, y, rr = (cx + dx * r) * SS, (cy + dy * r) * SS, 10.5 * SS
        d.ellipse((x - rr, y - rr, x + rr, y + rr), fill=255)
    layer(ov, solid((W, H), (236, 230, 208), disc.point(lambda v: v * 150 // 255)))
    for s, (dx, dy) in enumerate(pos):
        _pip(ov, s, cx + dx * r, cy + dy * r, 14)
    _hint_text(ov, "each beats", 9, cx, 121, face="sans")
    _hint_text(ov, "the next", 9, cx, 132, face="sans")

    # Top right: jokers beat everything, a two beats a joker.
    _hint_text(ov, "JOKERS", 10, 588, 16)
    ov_small = down(ov)  # (the miniature cards are pasted after reduction)
    pic.alpha_composite(ov_small)

    ov2 = canvas(640, 480)
    _hint_text(ov2, "beats all", 9, 588, 78, face="sans")
    _arrow(ov2, 588, 110, 588, 92, HINT_ALPHA)
    _hint_text(ov2, "but a two", 9, 588, 160, face="sans")
    _hint_text(ov2, "beats it", 9, 588, 172, face="sans")

    # Bottom strip: rank order within one colour.
    _hint_text(ov2, "SAME COLOUR:", 10, 112, 466, anchor="lm")
    _hint_text(ov2, "A  \u203a  K  \u203a  Q  \u203a  J  \u203a  10  \u203a  9  \u203a  \u2026  \u203a  2",
               11, 200, 466, anchor="lm", face="serif-bold")
    _hint_text(ov2, "equal ranks: both fall", 9, 536, 466, anchor="rm", face="sans")

    # Bottom right: combos, strongest first; any combo sweeps the other row.
    _hint_text(ov2, "COMBOS", 10, 592, 290)
    for k, name in enumerate(["Straight flush", "Four of a kind", "Full house", "Straight", "Flush"]):
        _hint_text(ov2, name, 9, 592, 308 + 14 * k, face="sans")
    _hint_text(ov2, "strongest first;", 8.5, 592, 386, face="sans", alpha=120)
    _hint_text(ov2, "it sweeps the", 8.5, 592, 398, face="sans", alpha=120)
    _hint_text(ov2, "whole other row", 8.5, 592, 410, face="sans", alpha=120)
    pic.alpha_composite(down(ov2))

    # Miniature cards for the joker reminder (faded into the baize).
    def faded(card, a):
        card = card.copy()
        card.putalpha(card.getchannel("A").point(lambda v: v * a // 255))
        return card
    joker = _mini(joker_face(scale=1), 30)
    two = _mini(card_face(15, scale=1), 30)
    pic.alpha_composite(faded(joker, 190), (573, 26))
    pic.alpha_composite(faded(two, 190), (573, 112))
    return pic.convert("RGB").convert("RGBA")


def build_picture():
    return table_picture().convert("RGB")
