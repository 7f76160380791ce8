"""Shared palette, fonts and drawing helpers for the picture generators.

Everything is drawn at SS times the final size with PIL's primitives and then
box-filtered down (in premultiplied alpha), which gives clean anti-aliased
edges that never spread beyond the shape's own footprint.
"""
import io
import math
import os
import zlib

from PIL import Image, ImageDraw, ImageFont

SS = 4  # supersampling factor

FONT_DIR = "/usr/share/fonts/truetype/dejavu"
# Only the faces of Debian's fonts-dejavu-core, so the generator runs on any
# machine the project's set-up script prepares.
FONT_FILES = {
    "sans": "DejaVuSans.ttf",
    "sans-bold": "DejaVuSans-Bold.ttf",
    "serif": "DejaVuSerif.ttf",
    "serif-bold": "DejaVuSerif-Bold.ttf",
    "mono-bold": "DejaVuSansMono-Bold.ttf",
}

# ---- palette ---------------------------------------------------------------
# One palette for all four pictures: green baize, ivory cards, crimson and
# ink-navy suits, burgundy backs, gold trim.
FELT = (30, 92, 62)
FELT_LIGHT = (44, 118, 80)
FELT_DARK = (12, 46, 31)
FELT_DEEP = (7, 28, 19)
IVORY = (250, 246, 234)
IVORY_SHADE = (232, 224, 203)
CARD_EDGE = (70, 62, 50)
RED = (196, 32, 52)
RED_DARK = (120, 16, 30)
NAVY = (28, 40, 72)
NAVY_DARK = (14, 20, 40)
GOLD = (216, 176, 84)
GOLD_LIGHT = (248, 226, 150)
GOLD_DARK = (132, 96, 34)
BURGUNDY = (112, 22, 40)
BURGUNDY_DARK = (70, 10, 24)
CREAM = (246, 236, 206)
INK = (24, 18, 12)
SHADE = (6, 22, 15)       # the menu shade / introduction cover (card sheet)
DIMMER = (5, 14, 12)      # the options dimmer (title sheet)
BLACK = (0, 0, 0)
PURPLE = (92, 44, 130)
TEAL = (26, 120, 130)

# The suits' two colours differ in lightness as well as in hue, so that
# the pairs that share a colour still show in greyscale and to a red-blind
# eye: a light vermilion against a near-black ink.
SUIT_INK = (18, 22, 40)
SUIT_RED = (224, 56, 40)
SUIT_COLOURS = [SUIT_INK, SUIT_RED, SUIT_INK, SUIT_RED]   # suits 0..3 alternate ink and red
SUIT_NAMES = ["spade", "heart", "club", "diamond"]

_font_cache = {}


def font(face, px):
    """A DejaVu face at px pixels (already in supersampled units if wanted)."""
    key = (face, int(px))
    if key not in _font_cache:
        _font_cache[key] = ImageFont.truetype(
            os.path.join(FONT_DIR, FONT_FILES[face]), int(px))
    return _font_cache[key]


def canvas(w, h, fill=(0, 0, 0, 0)):
    """A supersampled RGBA canvas for a w x h result."""
    return Image.new("RGBA", (w * SS, h * SS), fill)


def down(img, factor=SS):
    """Box-filter a supersampled RGBA image down by factor, in premultiplied
    alpha so that transparent surroundings do not darken the edges."""
    pm = img.convert("RGBa")
    small = pm.reduce(factor)
    return small.convert("RGBA")


def rgba(c, a=255):
    return (c[0], c[1], c[2], a)


def mix(c1, c2, t):
    return tuple(int(round(c1[i] + (c2[i] - c1[i]) * t)) for i in range(3))


def rounded_rect(draw, box, r, fill=None, outline=None, width=1):
    draw.rounded_rectangle(box, radius=r, fill=fill, outline=outline, width=width)


def vertical_gradient(w, h, top, bottom, alpha=255):
    """An RGBA image w x h running from colour top to colour bottom."""
    img = Image.new("RGBA", (w, h))
    px = img.load()
    for y in range(h):
        t = y / max(1, h - 1)
        c = mix(top, bottom, t)
        for x in range(w):
            px[x, y] = (c[0], c[1], c[2], alpha)
    return img


def gradient_fill(mask, top, bottom):
    """Colour the shape of mask (L image) with a vertical gradient."""
    w, h = mask.size
    grad = Image.new("RGBA", (1, h))
    gp = grad.load()
    for y in range(h):
        c = mix(top, bottom, y / max(1, h - 1))
        gp[0, y] = (c[0], c[1], c[2], 255)
    grad = grad.resize((w, h), Image.NEAREST)
    out = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    out.paste(grad, (0, 0), mask)
    return out


def text_mask(text, fnt, size, anchor_xy, anchor="mm", stroke=0, scale_x=1.0):
    """An L mask of size with text drawn at anchor_xy; scale_x squeezes the
    text horizontally about the anchor (for narrow indices such as '10')."""
    w, h = size
    if scale_x == 1.0:
        m = Image.new("L", (w, h), 0)
        d = ImageDraw.Draw(m)
        d.text(anchor_xy, text, font=fnt, fill=255, anchor=anchor,
               stroke_width=stroke, stroke_fill=255)
        return m
    wide = int(math.ceil(w / scale_x))
    m = Image.new("L", (wide, h), 0)
    d = ImageDraw.Draw(m)
    ax = anchor_xy[0] / scale_x
    d.text((ax, anchor_xy[1]), text, font=fnt, fill=255, anchor=anchor,
           stroke_width=stroke, stroke_fill=255)
    m = m.resize((w, h), Image.BICUBIC)
    return m


def solid(size, colour, mask=None):
    img = Image.new("RGBA", size, rgba(colour))
    if mask is not None:
        img.putalpha(mask)
    return img


def layer(dst, src, xy=(0, 0)):
    """Alpha-composite src over dst at xy (in place)."""
    dst.alpha_composite(src, xy)


def _bbox_crop(mask, pad):
    """The mask's bounding box grown by pad, clipped to the image."""
    bb = mask.getbbox()
    if bb is None:
        return None
    w, h = mask.size
    return (max(0, bb[0] - pad), max(0, bb[1] - pad), min(w, bb[2] + pad), min(h, bb[3] + pad))


def shadow(mask, offset, blur, alpha, colour=(0, 0, 0)):
    """A soft shadow of mask, shifted by offset."""
    from PIL import ImageFilter
    w, h = mask.size
    m = Image.new("L", (w, h), 0)
    m.paste(mask, offset)
    if blur > 0:
        box = _bbox_crop(m, int(blur * 3) + 2)
        if box is not None:
            part = m.crop(box).filter(ImageFilter.GaussianBlur(blur))
            m.paste(part, box[:2])
    m = m.point(lambda v: v * alpha // 255)
    return solid((w, h), colour, m)


def outline_mask(mask, width):
    """The mask grown by width pixels (for outlines under text)."""
    from PIL import ImageFilter
    width = int(width)
    if width <= 0:
        return mask
    box = _bbox_crop(mask, width + 1)
    if box is None:
        return mask.copy()
    part = mask.crop(box)
    # Grow in steps of a 3x3 maximum: much faster than one large window.
    for _ in range(width):
        part = part.filter(ImageFilter.MaxFilter(3))
    out = Image.new("L", mask.size, 0)
    out.paste(part, box[:2])
    return out


def bleed_colours(img):
    """Give fully transparent pixels the colour of their opaque neighbours.
    The game filters its pictures bilinearly; a transparent texel beside an
    edge then lends its colour to the edge, so it must not be black."""
    w, h = img.size
    data = bytearray(img.tobytes())
    alpha = data[3::4]
    out = bytearray(data)
    for y in range(h):
        row = y * w
        for x in range(w):
            i = row + x
            if alpha[i]:
                continue
            r = g = b = n = 0
            for dy in (-1, 0, 1):
                yy = y + dy
                if yy < 0 or yy >= h:
                    continue
                for dx in (-1, 0, 1):
                    xx = x + dx
                    if xx < 0 or xx >= w:
                        continue
                    j = yy * w + xx
                    a = alpha[j]
                    if a:
                        k = j * 4
                        r += data[k] * a
                        g += data[k + 1] * a
                        b += data[k + 2] * a
                        n += a
            k = i * 4
            if n:
                out[k] = r // n
                out[k + 1] = g // n
                out[k + 2] = b // n
            else:
                out[k] = out[k + 1] = out[k + 2] = 0
    return Image.frombytes("RGBA", (w, h), bytes(out))


def save_png(img, path):
    """Save without any varying metadata: PIL writes no time chunk unless
    asked, and we pass no pnginfo; fixed compression settings."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    buf = io.BytesIO()
    img.save(buf, format="PNG", optimize=False, compress_level=9)
    data = buf.getvalue()
    with open(path, "wb") as f:
        f.write(data)
    return data


def felt(w, h, seed=7, centre=None, inner=FELT_LIGHT, outer=FELT_DEEP):
    """Green baize: a soft radial light with a faint woven grain."""
    import random
    from PIL import ImageChops, ImageFilter
    cx, cy = centre if centre is not None else (w / 2, h / 2)
    g = Image.radial_gradient("L")  # 256 x 256, 0 in the middle
    span = int(max(w, h) * 1.25)
    g = g.resize((span * 2 // 1, span * 2 // 1), Image.BICUBIC)
    g = g.crop((int(span - cx), int(span - cy), int(span - cx) + w, int(span - cy) + h))
    mid = mix(inner, outer, 0.45)
    lut = []
    for ch in range(3):
        for v in range(256):
            t = min(1.0, v / 200.0)
            if t < 0.5:
                c = inner[ch] + (mid[ch] - inner[ch]) * (t / 0.5)
            else:
                c = mid[ch] + (outer[ch] - mid[ch]) * ((t - 0.5) / 0.5) ** 1.3
            lut.append(int(round(c)))
    base = Image.merge("RGB", [g.point(lut[i * 256:(i + 1) * 256]) for i in range(3)])
    rnd = random.Random(seed)
    noise = Image.frombytes("L", (w, h), rnd.randbytes(w * h))
    noise = noise.filter(ImageFilter.GaussianBlur(0.7))
    noise = noise.point(lambda v: max(0, min(255, 128 + (v - 128) * 3)))
    noise = noise.point(lambda v: 128 + (v - 128) * 16 // 100)
    base = ImageChops.soft_light(base, Image.merge("RGB", [noise] * 3))
    return base.convert("RGBA")
