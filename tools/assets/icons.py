"""Desktop icons: a red-hearted ace in front of a card back, drawn from the
same shapes and palette as the card sheet; small sizes keep only the ace."""
import math

from PIL import Image, ImageDraw

from .common import (solid, layer, gradient_fill, outline_mask, IVORY, IVORY_SHADE,
                     CARD_EDGE, RED, BURGUNDY, BURGUNDY_DARK, GOLD, GOLD_LIGHT, font)
from .suits import suit_mask

SIZES = (16, 32, 48, 64, 128, 256)
WEB_SIZES = (192, 512)  # the page's icons, for an installed web app
K = 4  # supersampling


def _card(w, h, r, body_top, body_bottom, edge, edge_w):
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    m = Image.new("L", (w, h), 0)
    ImageDraw.Draw(m).rounded_rectangle((0, 0, w - 1, h - 1), radius=r, fill=255)
    layer(img, solid((w, h), edge, m))
    inner = Image.new("L", (w, h), 0)
    ImageDraw.Draw(inner).rounded_rectangle((edge_w, edge_w, w - 1 - edge_w, h - 1 - edge_w),
                                            radius=max(1, r - edge_w), fill=255)
    layer(img, gradient_fill(inner, body_top, body_bottom))
    return img


def icon(n):
    S = n * K
    img = Image.new("RGBA", (S, S), (0, 0, 0, 0))
    u = S / 64.0  # design units: the icon is laid out on a 64 grid
    edge_w = max(K, int(round(1.3 * u)))
    if n >= 32:
        back = _card(int(34 * u), int(46 * u), int(5 * u), BURGUNDY, BURGUNDY_DARK, CARD_EDGE, edge_w)
        fr = Image.new("L", back.size, 0)
        ImageDraw.Draw(fr).rounded_rectangle((int(3.5 * u),) * 2 + (back.size[0] - 1 - int(3.5 * u),
                                             back.size[1] - 1 - int(3.5 * u)), radius=int(3 * u),
                                             outline=255, width=max(K, int(1.2 * u)))
        layer(back, solid(back.size, GOLD, fr))
        back = back.convert("RGBa").rotate(14, resample=Image.BICUBIC, expand=True).convert("RGBA")
        img.alpha_composite(back, (int(4 * u), int(8 * u)))
        fw, fh, fx, fy = 36 * u, 50 * u, 24 * u, 10 * u
    else:
        fw, fh, fx, fy = 44 * u, 60 * u, 10 * u, 2 * u
    face = _card(int(fw), int(fh), int(5 * u), IVORY, IVORY_SHADE, CARD_EDGE, edge_w)
    ps = int(fw * (0.62 if n >= 32 else 0.78))
    pm = suit_mask(1, ps)
    layer(face, solid((ps, ps), RED, pm), (int((fw - ps) / 2), int(fh * 0.55 - ps / 2)))
    if n >= 48:
        f = font("sans-bold", int(12 * u))
        m = Image.new("L", face.size, 0)
        ImageDraw.Draw(m).text((int(7.5 * u), int(8.5 * u)), "A", font=f, fill=255, anchor="mm")
        layer(face, solid(face.size, RED, m))
    img.alpha_composite(face, (int(fx), int(fy)))
    return img.convert("RGBa").reduce(K).convert("RGBA")
