"""The table, data/cgrp/back.png (640 x 480).

Reminders of the rules sit where the game never draws, each on a darker
patch of baize so it reads at scale 1: the suit cycle (top left), the
jokers and the two (top right), the rank order (bottom strip), the combos
(bottom right), what the plates count (beside them, and above the place of
the command menu's), and faint frames where the two rows go.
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

HINT = (236, 228, 200)      # the reminders: cream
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


# The legend's boxes: a darker patch of baize under each, so that its text
# stands out at scale 1.  (x0, y0, x1, y1) in table pixels.
LEGEND_PATCHES = [
    (4, 4, 100, 140),        # suits
    (557, 4, 636, 186),      # jokers
    (14, 279, 114, 292),     # this match (left)
    (524, 279, 636, 384),    # combos, above the hand's height
    (555, 379, 636, 450),    # combos, beside the hand: what a combo does
    (100, 453, 556, 478),    # rank order
    (146, 5, 526, 26),       # the command menu's records
]
PATCH_RADIUS = 8             # their corners
TEXT_PX = 10                 # DejaVu: caps of 7.3 pixels
HEAD_PX = 10.5


def _patches(img):
    W, H = img.size
    m = Image.new("L", (W, H), 0)
    d = ImageDraw.Draw(m)
    for x0, y0, x1, y1 in LEGEND_PATCHES:
        d.rounded_rectangle((x0 * SS, y0 * SS, x1 * SS, y1 * SS), radius=PATCH_RADIUS * SS, fill=255)
    from PIL import ImageFilter
    m = m.filter(ImageFilter.GaussianBlur(1.5 * SS))
    layer(img, solid((W, H), FELT_DEEP, m.point(lambda v: v * 120 // 255)))


def table_picture():
    pic = felt(640, 480, seed=5, centre=(320, 240))
    W, H = 640 * SS, 480 * SS
    ov = canvas(640, 480)
    # A soft inner border.
    m = Image.new("L", (W, H), 0)
    ImageDraw.Draw(m).rounded_rectangle((5 * SS, 5 * SS, W - 1 - 5 * SS, H - 1 - 5 * SS),
                                        radius=12 * SS, outline=255, width=int(1.5 * SS))
    layer(ov, solid((W, H), GOLD, m.point(lambda v: v * 110 // 255)))
    _patches(ov)

    # Where the rows go.
    _slot_frames(ov, 288, 120)
    _slot_frames(ov, 128, 90)
    _hint_text(ov, "YOUR ROW", HEAD_PX, 64, 312, alpha=255)
    _arrow(ov, 36, 326, 114, 326, 255, width=2.0)
    _hint_text(ov, "RIVAL ROW", HEAD_PX, 64, 152, alpha=255)
    _arrow(ov, 36, 166, 114, 166, 255, width=2.0)
    # The plates at the sides count this match.
    _hint_text(ov, "THIS MATCH", TEXT_PX, 64, 286, alpha=255)
    _hint_text(ov, "THIS MATCH", TEXT_PX, 576, 286, alpha=255)

    # Ring where the set button appears, between the rows.
    m = Image.new("L", (W, H), 0)
    c = (320 * SS, 240 * SS)
    r = 43 * SS
    ImageDraw.Draw(m).ellipse((c[0] - r, c[1] - r, c[0] + r, c[1] + r), outline=255, width=int(1.2 * SS))
    layer(ov, solid((W, H), GOLD, m.point(lambda v: v * 70 // 255)))

    # Top left: the suit cycle, each suit beats the next one clockwise.
    cx, cy, r = 56, 68, 31
    _hint_text(ov, "SUITS", HEAD_PX, cx, 14, alpha=255)
    pos = [(0, -1), (1, 0), (0, 1), (-1, 0)]
    for s in range(4):
        _arrow_arc(ov, cx, cy, r, 90 * s + 24, 90 * s + 64, HINT, 255, width=2.0)
    disc = Image.new("L", (W, H), 0)
    d = ImageDraw.Draw(disc)
    for dx, dy in pos:
        x, y, rr = (cx + dx * r) * SS, (cy + dy * r) * SS, 11 * SS
        d.ellipse((x - rr, y - rr, x + rr, y + rr), fill=255)
    layer(ov, solid((W, H), (244, 238, 220), disc))
    for s, (dx, dy) in enumerate(pos):
        _pip(ov, s, cx + dx * r, cy + dy * r, 15)
    _hint_text(ov, "each beats", TEXT_PX, cx, 122, face="sans", alpha=255)
    _hint_text(ov, "the next", TEXT_PX, cx, 134, face="sans", alpha=255)

    # Top right: jokers beat everything, a two beats a joker.
    _hint_text(ov, "JOKERS", HEAD_PX, 596, 14, alpha=255)

    # The command menu's plates, which stand just below, count all games.
    _hint_text(ov, "MENU (RIGHT BUTTON): RECORDS OF ALL GAMES", TEXT_PX, 336, 16, alpha=255)
    ov_small = down(ov)  # (the miniature cards are pasted after reduction)
    pic.alpha_composite(ov_small)

    ov2 = canvas(640, 480)
    _hint_text(ov2, "beats all", TEXT_PX, 596, 76, face="sans", alpha=255)
    _arrow(ov2, 596, 110, 596, 89, 255, width=2.0)
    _hint_text(ov2, "but a two", TEXT_PX, 596, 163, face="sans", alpha=255)
    _hint_text(ov2, "beats it", TEXT_PX, 596, 175, face="sans", alpha=255)

    # Bottom strip: rank order within one colour.
    _hint_text(ov2, "SAME COLOUR:", TEXT_PX, 108, 466, anchor="lm", alpha=255)
    _hint_text(ov2, "A  \u203a  K  \u203a  Q  \u203a  J  \u203a  10  \u203a  9  \u203a  \u2026  \u203a  2",
               11, 198, 466, anchor="lm", face="serif-bold", alpha=255)
    _hint_text(ov2, "equal ranks: both fall", TEXT_PX, 548, 466, anchor="rm", face="sans", alpha=255)

    # Right, beside the hand: combos, strongest first; one sweeps the other
    # row, and a joker spoils any.
    _hint_text(ov2, "COMBOS", HEAD_PX, 580, 303, alpha=255)
    for k, name in enumerate(["Straight flush", "Four of a kind", "Full house", "Straight", "Flush"]):
        _hint_text(ov2, name, TEXT_PX, 580, 316 + 12 * k, face="sans", alpha=255)
    _hint_text(ov2, "strongest first;", TEXT_PX, 580, 377, face="sans", alpha=255)
    # Short lines, so that they stay inside their panel between the hand
    # and the table's edge.
    _hint_text(ov2, "it sweeps the", TEXT_PX, 596, 389, face="sans", alpha=255)
    _hint_text(ov2, "other row;", TEXT_PX, 596, 401, face="sans", alpha=255)
    _hint_text(ov2, "a joker", TEXT_PX, 596, 414, face="sans-bold", alpha=255)
    _hint_text(ov2, "in a row", TEXT_PX, 596, 426, face="sans-bold", alpha=255)
    _hint_text(ov2, "spoils it", TEXT_PX, 596, 438, face="sans-bold", alpha=255)
    pic.alpha_composite(down(ov2))

    # Miniature cards for the joker reminder (faded into the baize).
    def faded(card, a):
        card = card.copy()
        card.putalpha(card.getchannel("A").point(lambda v: v * a // 255))
        return card
    joker = _mini(joker_face(scale=1), 30)
    two = _mini(card_face(15, scale=1), 30)
    pic.alpha_composite(faded(joker, 230), (581, 24))
    pic.alpha_composite(faded(two, 230), (581, 112))
    return pic.convert("RGB").convert("RGBA")


def build_picture():
    return table_picture().convert("RGB")
