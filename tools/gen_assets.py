#!/usr/bin/python3
"""Generates every picture, sound and music file of Velmora, reproducibly.

    /usr/bin/python3 tools/gen_assets.py [--out DIR] [--figures]

Writes, under DIR (default: the repository root):
  data/cgrp/card.png, title.png, combo.png, back.png   the four pictures of the game
  data/cgrp/help.png                                    the rules page (F1)
  data/csnd/<cue>.wav                                   the 23 sound files
  data/csnd/title.mid, battle.mid                       the two music pieces
  packaging/icons/hicolor/<N>x<N>/apps/velmora.png      desktop icons
  web/icons/velmora-<N>.png                             the page's icons (192, 512)
  docs/images/cards.png                                 contact sheet of the cards
Same bytes on every run: no time stamps, no varying seeds, no PNG metadata.
--figures prints the table of sound figures (peak, length, RMS) for docs/art.md.
Needs Debian's python3-pil and fonts-dejavu-core.
"""
import argparse
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from PIL import Image, ImageDraw  # noqa: E402

from assets import cards, combo, title, table, icons, sound, music  # noqa: E402
from assets import help as rules_page  # noqa: E402
from assets.common import save_png, bleed_colours, felt, font  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def contact_sheet(sheet):
    """All 54 card images at 1:1 (52 faces, both jokers) plus the back."""
    gap, pad, label = 8, 12, 12
    cols = 13
    rows = 5
    w = pad * 2 + cols * 48 + (cols - 1) * gap
    h = pad * 2 + rows * (64 + label) + (rows - 1) * gap
    img = felt(w, h, seed=3)
    d = ImageDraw.Draw(img)
    f = font("sans", 9)

    def put(region, k, r, text):
        x = pad + k * (48 + gap)
        y = pad + r * (64 + label + gap)
        u, v, cw, ch = region
        img.alpha_composite(sheet.crop((u, v, u + cw, v + ch)), (x, y))
        d.text((x + 24, y + 64 + 7), text, font=f, fill=(226, 218, 188), anchor="mm")

    for c in range(1, 53):
        put(cards.FACE_REGION(c), (c - 1) % 13, (c - 1) // 13, str(c))
    put(cards.JOKER_REGION, 0, 4, "53")
    put(cards.JOKER_REGION, 1, 4, "54")
    put(cards.BACK_REGION, 2, 4, "back")
    return img.convert("RGB")


def figures(sounds):
    lines = ["| file | length (s) | peak (dBFS) | RMS (dBFS) | gated RMS (dBFS) |",
             "|---|---|---|---|---|"]
    for name, x in sounds.items():
        q = [max(-32767, min(32767, int(round(v * 32767)))) / 32768 for v in x]
        peak = 20 * math.log10(max(abs(v) for v in q))
        rms = 20 * math.log10(math.sqrt(sum(v * v for v in q) / len(q)))
        lines.append(f"| {name}.wav | {len(q) / sound.RATE:.3f} | {peak:.1f} | {rms:.1f} | "
                     f"{sound.loudness_db(q):.1f} |")
    return "\n".join(lines)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[1])
    ap.add_argument("--out", default=ROOT, help="root folder to write into (default: the repository)")
    ap.add_argument("--figures", action="store_true", help="print the sound figures table")
    args = ap.parse_args()
    out = os.path.abspath(args.out)
    cgrp = os.path.join(out, "data", "cgrp")
    csnd = os.path.join(out, "data", "csnd")

    card_sheet = cards.build_sheet()
    save_png(bleed_colours(card_sheet), os.path.join(cgrp, "card.png"))
    save_png(bleed_colours(title.build_sheet()), os.path.join(cgrp, "title.png"))
    save_png(bleed_colours(combo.build_sheet()), os.path.join(cgrp, "combo.png"))
    save_png(table.build_picture(), os.path.join(cgrp, "back.png"))
    save_png(bleed_colours(rules_page.build_sheet()), os.path.join(cgrp, "help.png"))

    sounds = sound.build_all()
    for name, x in sounds.items():
        sound.write_wav(os.path.join(csnd, name + ".wav"), x)
    music.build(csnd)

    for n in icons.SIZES:
        save_png(icons.icon(n), os.path.join(out, "packaging", "icons", "hicolor",
                                             f"{n}x{n}", "apps", "velmora.png"))
    for n in icons.WEB_SIZES:
        save_png(icons.icon(n), os.path.join(out, "web", "icons", f"velmora-{n}.png"))
    save_png(contact_sheet(card_sheet), os.path.join(out, "docs", "images", "cards.png"))
    if args.figures:
        print(figures(sounds))


if __name__ == "__main__":
    main()
