"""The combo sheet, data/cgrp/combo.png (256 x 256).

Banner of combo value n (1 flush .. 5 straight flush) at (0, 50 * (5 - n),
256, 50); the black fade texel at (1, 254).
"""
import math

from PIL import Image, ImageDraw

from .common import (SS, canvas, down, font, solid, layer, shadow, outline_mask,
                     gradient_fill, mix, rgba, GOLD, GOLD_LIGHT, GOLD_DARK, INK,
                     CREAM, BLACK)
from .cards import _clear_ring, _pip, _text

BANNER_REGION = lambda n: (0, 50 * (5 - n), 256, 50)
FADE_TEXEL = (1, 254)
FADE_PAD = (0, 251, 8, 5)

COMBOS = {
    1: ("FLUSH", (40, 132, 168), (12, 52, 84)),
    2: ("STRAIGHT", (52, 150, 88), (14, 64, 36)),
    3: ("FULL HOUSE", (214, 126, 40), (110, 50, 12)),
    4: ("FOUR OF A KIND", (140, 80, 184), (58, 24, 92)),
    5: ("STRAIGHT FLUSH", (210, 44, 60), (96, 10, 24)),
}


def banner(n):
    name, top, bottom = COMBOS[n]
    img = canvas(256, 50)
    W, H = img.size
    s = SS
    # A ribbon with swallow-tail ends.
    body = Image.new("L", (W, H), 0)
    d = ImageDraw.Draw(body)
    y0, y1 = 6 * s, 44 * s
    notch = 10 * s
    d.polygon([(2 * s, y0), (254 * s, y0), (254 * s - notch, (y0 + y1) / 2), (254 * s, y1),
               (2 * s, y1), (2 * s + notch, (y0 + y1) / 2)], fill=255)
    layer(img, shadow(body, (0, 2 * s), 1.5 * s, 140))
    layer(img, solid((W, H), GOLD_DARK, outline_mask(body, s)))
    layer(img, gradient_fill(body, mix(top, (255, 255, 255), 0.15), bottom))
    # Gold rules along the ribbon.
    rules = Image.new("L", (W, H), 0)
    d = ImageDraw.Draw(rules)
    d.line((16 * s, 9.5 * s, 240 * s, 9.5 * s), fill=255, width=s)
    d.line((16 * s, 40.5 * s, 240 * s, 40.5 * s), fill=255, width=s)
    layer(img, solid((W, H), GOLD, rules))
    # Pips at the ends: stronger combos show more of them.
    suits = [0, 1, 2, 3]
    for k in range(min(n, 2)):
        _pip(img, suits[(n + k) % 4], 28 + 11 * k, 25, 11, colour=GOLD_LIGHT,
             outline=GOLD_DARK, outline_w=0.8)
        _pip(img, suits[(n + k + 2) % 4], 228 - 11 * k, 25, 11, colour=GOLD_LIGHT,
             outline=GOLD_DARK, outline_w=0.8)
    # The name, fitted between the pips.
    px = 25
    avail = 236 - 64 - 22 * (min(n, 2) - 1)
    width = font("serif-bold", px * SS).getlength(name) / SS
    scale = min(1.0, avail / width)
    _text(img, name, "serif-bold", px, 128, 25.5, GOLD_LIGHT, scale_x=scale,
          outline=INK, outline_w=1.4, shadow_off=(0, 1.6), shadow_alpha=170)
    return _clear_ring(down(img))


def build_sheet():
    sheet = Image.new("RGBA", (256, 256), (0, 0, 0, 0))
    for n in range(1, 6):
        sheet.paste(banner(n), BANNER_REGION(n)[:2])
    x, y, w, h = FADE_PAD
    sheet.paste(Image.new("RGBA", (w, h), rgba(BLACK)), (x, y))
    return sheet
