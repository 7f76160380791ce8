"""The title sheet, data/cgrp/title.png (640 x 640).

  title picture             (0, 0, 640, 480)
  menu item i (play, options, quit)  (128i + 1, 481, 126, h), h = 59, 61 or 62
  dimmer pixel              (638, 481)
  slider label s (music, effects)    (128s, 540, 128, 50)
  slider track              (200, 604, 202, 7)
  slider knob               (200, 611, 11, 11)
  digit d                   (20d, 604, 20, 35)
  back button               (256, 540, 160, 50)

The items' lowest rows (540..542) are also the top rows of the labels and of
the back button; both keep those rows empty, so every height looks right.
"""
import math

from PIL import Image, ImageDraw

from .common import (SS, canvas, down, font, solid, layer, shadow, outline_mask,
                     gradient_fill, mix, rgba, felt, GOLD, GOLD_LIGHT, GOLD_DARK,
                     INK, CREAM, NAVY, NAVY_DARK, DIMMER, FELT_DARK, FELT_DEEP)
from .cards import _clear_ring, _pip, _text, card_face, joker_face, digit

ITEM_REGION = lambda i, h=59: (128 * i + 1, 481, 126, h)
DIMMER_TEXEL = (638, 481)
DIMMER_PAD = (624, 480, 16, 16)
LABEL_REGION = lambda s: (128 * s, 540, 128, 50)
TRACK_REGION = (200, 604, 202, 7)
KNOB_REGION = (200, 611, 11, 11)
TDIGIT_REGION = lambda d: (20 * d, 604, 20, 35)
BACK_BUTTON_REGION = (256, 540, 160, 50)

ITEM_LABELS = ["Play", "Options", "Quit"]
SLIDER_LABELS = ["Music", "Effects"]


def _rotated(card, angle):
    """Rotate an RGBA card about its centre in premultiplied alpha."""
    pm = card.convert("RGBa")
    r = pm.rotate(angle, resample=Image.BICUBIC, expand=True)
    return r.convert("RGBA")


def _fan(pic, cards, pivot, spread, lift):
    """Lay cards (RGBA images) in a fan about pivot (x, y below the fan)."""
    n = len(cards)
    for k, c in enumerate(cards):
        a = spread * (k - (n - 1) / 2)
        w, h = c.size
        # centre of the card at distance lift + h/2 from the pivot
        rad = math.radians(a)
        dist = lift + h / 2
        cx = pivot[0] + dist * math.sin(rad)
        cy = pivot[1] - dist * math.cos(rad)
        shadow_card = Image.new("RGBA", c.size, (0, 0, 0, 0))
        shadow_card.putalpha(c.getchannel("A").point(lambda v: v * 90 // 255))
        for img, off in ((shadow_card, (3, 5)), (c, (0, 0))):
            r = _rotated(img, -a)
            pic.alpha_composite(r, (int(round(cx - r.size[0] / 2 + off[0])),
                                    int(round(cy - r.size[1] / 2 + off[1]))))


def title_picture():
    pic = felt(640, 480, seed=11, centre=(320, 200))
    W, H = 640 * SS, 480 * SS
    # Gold double frame.
    fr = canvas(640, 480)
    m = Image.new("L", (W, H), 0)
    d = ImageDraw.Draw(m)
    d.rounded_rectangle((10 * SS, 10 * SS, W - 1 - 10 * SS, H - 1 - 10 * SS), radius=14 * SS,
                        outline=255, width=2 * SS)
    d.rounded_rectangle((16 * SS, 16 * SS, W - 1 - 16 * SS, H - 1 - 16 * SS), radius=10 * SS,
                        outline=255, width=SS)
    layer(fr, solid((W, H), GOLD, m.point(lambda v: v * 200 // 255)))
    # Corner pips.
    for k, (x, y) in enumerate(((34, 34), (606, 34))):
        _pip(fr, k, x, y, 14, colour=GOLD, outline=FELT_DEEP, outline_w=1)
    # The name.
    _text(fr, "Velmora", "serif-bold", 100, 320, 98, GOLD_LIGHT, outline=(60, 36, 8),
          outline_w=3, shadow_off=(0, 5), shadow_alpha=170)
    name = Image.new("L", (W, H), 0)
    ImageDraw.Draw(name).text((320 * SS, 98 * SS), "Velmora", font=font("serif-bold", 100 * SS),
                              fill=255, anchor="mm")
    layer(fr, gradient_fill(name, (255, 240, 180), (206, 150, 52)))
    # A rule with the four suits under the name.
    rule = Image.new("L", (W, H), 0)
    d = ImageDraw.Draw(rule)
    d.line((150 * SS, 188 * SS, 262 * SS, 188 * SS), fill=255, width=SS)
    d.line((378 * SS, 188 * SS, 490 * SS, 188 * SS), fill=255, width=SS)
    layer(fr, solid((W, H), GOLD, rule))
    for k in range(4):
        _pip(fr, k, 281 + 26 * k, 188, 15, colour=GOLD_LIGHT, outline=(60, 36, 8), outline_w=1)
    _text(fr, "a duel of five cards", "serif", 17, 320, 163, CREAM,
          shadow_off=(0, 1.5), shadow_alpha=160)
    pic.alpha_composite(down(fr))
    # Two fans of cards flanking the menu.
    aces = [card_face(1 + 13 * s, scale=2) for s in range(4)]
    courts = [card_face(13, scale=2), card_face(25, scale=2), card_face(37, scale=2),
              joker_face(scale=2)]
    _fan(pic, aces, (128, 530), 14, 96)
    _fan(pic, courts, (512, 530), 14, 96)
    return pic


def menu_item(i):
    """126 x 62 at most; the plaque lies in rows 3..55 so that heights 59, 61
    and 62 all show the same picture."""
    img = canvas(126, 62)
    W, H = img.size
    body = Image.new("L", (W, H), 0)
    ImageDraw.Draw(body).rounded_rectangle((3 * SS, 5 * SS, W - 1 - 3 * SS, 54 * SS),
                                           radius=12 * SS, fill=255)
    layer(img, shadow(body, (0, 2 * SS), 1.5 * SS, 150))
    layer(img, solid((W, H), GOLD_DARK, outline_mask(body, SS)))
    layer(img, solid((W, H), GOLD_LIGHT, body))
    inner = Image.new("L", (W, H), 0)
    ImageDraw.Draw(inner).rounded_rectangle((6 * SS, 8 * SS, W - 1 - 6 * SS, 51 * SS),
                                            radius=9 * SS, fill=255)
    layer(img, gradient_fill(inner, (58, 78, 130), NAVY_DARK))
    hi = Image.new("L", (W, H), 0)
    ImageDraw.Draw(hi).rounded_rectangle((9 * SS, 10 * SS, W - 1 - 9 * SS, 28 * SS), radius=7 * SS, fill=255)
    layer(img, solid((W, H), (255, 255, 255), hi.point(lambda v: v * 34 // 255)))
    _text(img, ITEM_LABELS[i], "serif-bold", 22, 63, 30, GOLD_LIGHT, outline=INK, outline_w=1,
          shadow_off=(0, 1.5), shadow_alpha=170)
    out = down(img)
    # Rows 57.. stay clear: they are also the labels' and back button's rows.
    px = out.load()
    for y in range(57, 62):
        for x in range(126):
            px[x, y] = (0, 0, 0, 0)
    return _clear_ring_top_sides(out)


def _clear_ring_top_sides(img):
    w, h = img.size
    px = img.load()
    for x in range(w):
        px[x, 0] = (0, 0, 0, 0)
    for y in range(h):
        px[0, y] = (0, 0, 0, 0)
        px[w - 1, y] = (0, 0, 0, 0)
    return img


def slider_label(s):
    img = canvas(128, 50)
    text = SLIDER_LABELS[s]
    _text(img, text, "serif-bold", 22, 122, 27, CREAM, anchor="rm", outline=INK, outline_w=1.2,
          shadow_off=(0, 1.5), shadow_alpha=170)
    # A small gold pip before the word.
    f = font("serif-bold", 22 * SS)
    width = f.getlength(text) / SS
    _pip(img, 1 if s == 0 else 3, 122 - width - 12, 27, 12, colour=GOLD, outline=INK, outline_w=0.8)
    out = down(img)
    px = out.load()
    for y in range(0, 3):
        for x in range(128):
            px[x, y] = (0, 0, 0, 0)
    return _clear_ring(out)


def back_button():
    img = canvas(160, 50)
    W, H = img.size
    body = Image.new("L", (W, H), 0)
    ImageDraw.Draw(body).rounded_rectangle((4 * SS, 5 * SS, W - 1 - 4 * SS, 46 * SS),
                                           radius=11 * SS, fill=255)
    layer(img, shadow(body, (0, 2 * SS), 1.5 * SS, 150))
    layer(img, solid((W, H), GOLD_DARK, outline_mask(body, SS)))
    layer(img, solid((W, H), GOLD_LIGHT, body))
    inner = Image.new("L", (W, H), 0)
    ImageDraw.Draw(inner).rounded_rectangle((7 * SS, 8 * SS, W - 1 - 7 * SS, 43 * SS),
                                            radius=8 * SS, fill=255)
    layer(img, gradient_fill(inner, (58, 78, 130), NAVY_DARK))
    _text(img, "Back", "serif-bold", 22, 80, 25.5, GOLD_LIGHT, outline=INK, outline_w=1,
          shadow_off=(0, 1.5), shadow_alpha=170)
    out = down(img)
    px = out.load()
    for y in range(0, 3):
        for x in range(160):
            px[x, y] = (0, 0, 0, 0)
    return _clear_ring(out)


def track():
    img = canvas(202, 7)
    W, H = img.size
    m = Image.new("L", (W, H), 0)
    ImageDraw.Draw(m).rounded_rectangle((0, 0, W - 1, H - 1), radius=3.5 * SS, fill=255)
    layer(img, solid((W, H), GOLD_DARK, m))
    inner = Image.new("L", (W, H), 0)
    ImageDraw.Draw(inner).rounded_rectangle((SS, SS, W - 1 - SS, H - 1 - SS), radius=2.5 * SS, fill=255)
    layer(img, gradient_fill(inner, (4, 10, 8), (36, 60, 46)))
    return down(img)


def knob():
    img = canvas(11, 11)
    W, H = img.size
    m = Image.new("L", (W, H), 0)
    ImageDraw.Draw(m).ellipse((0, 0, W - 1, H - 1), fill=255)
    layer(img, solid((W, H), (70, 46, 10), m))
    inner = Image.new("L", (W, H), 0)
    ImageDraw.Draw(inner).ellipse((SS, SS, W - 1 - SS, H - 1 - SS), fill=255)
    layer(img, gradient_fill(inner, (255, 246, 200), GOLD_DARK))
    hi = Image.new("L", (W, H), 0)
    ImageDraw.Draw(hi).ellipse((3 * SS, 2 * SS, 6 * SS, 5 * SS), fill=255)
    layer(img, solid((W, H), (255, 255, 255), hi.point(lambda v: v * 160 // 255)))
    return down(img)


def build_sheet():
    sheet = Image.new("RGBA", (640, 640), (0, 0, 0, 0))
    sheet.paste(title_picture(), (0, 0))
    for i in range(3):
        sheet.paste(menu_item(i), ITEM_REGION(i)[:2])
    for s in range(2):
        lbl = slider_label(s)
        sheet.alpha_composite(lbl, LABEL_REGION(s)[:2])
    sheet.alpha_composite(back_button(), BACK_BUTTON_REGION[:2])
    for d in range(10):
        sheet.paste(digit(d, 20, 35, 32), TDIGIT_REGION(d)[:2])
    sheet.paste(track(), TRACK_REGION[:2])
    sheet.paste(knob(), KNOB_REGION[:2])
    x, y, w, h = DIMMER_PAD
    sheet.paste(Image.new("RGBA", (w, h), rgba(DIMMER)), (x, y))
    return sheet
