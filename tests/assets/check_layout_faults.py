#!/usr/bin/python3
"""The layout check must catch the faults it is there for: each case spoils
a copy of the committed pictures in one way and expects a complaint.

    check_layout_faults.py REPO_ROOT
"""
import os
import shutil
import sys
import tempfile

from PIL import Image, ImageDraw

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layout  # noqa: E402


def put(x, y, colour):
    def f(img):
        img.putpixel((x, y), colour)
    return f


def paste_region(src, dst):
    def f(img):
        sx, sy, w, h = src
        img.paste(img.crop((sx, sy, sx + w, sy + h)), dst)
    return f


def rect(box, colour):
    def f(img):
        ImageDraw.Draw(img).rectangle(box, fill=colour)
    return f


def resize(size):
    def f(img):
        return img.resize(size)
    return f


# (picture, what is spoiled, change, words expected in the complaint)
CASES = [
    ("card.png", "a dot in the gap right of the faces", put(490, 100, (255, 0, 0, 255)), "outside the regions"),
    ("card.png", "shade texel neighbour differs", put(172, 511, (200, 200, 200, 255)), "shade texel"),
    ("card.png", "shade texel not opaque", rect((165, 480, 205, 511), (6, 22, 15, 128)), "alpha"),
    ("card.png", "face 7 copied over face 8", paste_region((288, 0, 48, 64), (336, 0)), "same picture"),
    ("card.png", "digit 3 copied over digit 4", paste_region((270, 476, 20, 36), (290, 476)), "same picture"),
    ("card.png", "joker region emptied", rect((416, 448, 463, 511), (0, 0, 0, 0)), "nearly empty"),
    ("card.png", "plate row above the markers drawn", rect((0, 446, 127, 446), (250, 220, 120, 255)), "bleed"),
    ("card.png", "burst touching its neighbour", rect((142, 340, 145, 360), (255, 255, 255, 255)), "bleed"),
    ("card.png", "sheet of the wrong size", resize((256, 256)), "want (512, 512)"),
    ("title.png", "item drawn in row 540", rect((10, 540, 100, 541), (255, 255, 255, 255)), "differs by height"),
    ("title.png", "dimmer neighbour differs", put(637, 480, (90, 90, 90, 255)), "dimmer texel"),
    ("title.png", "a mark between the digits and the labels", put(50, 595, (255, 255, 255, 255)), "outside the regions"),
    ("combo.png", "fade texel not black", rect((0, 251, 7, 255), (30, 30, 30, 255)), "fade texel"),
    ("combo.png", "banner 2 copied over banner 1", paste_region((0, 150, 256, 50), (0, 200)), "same picture"),
    ("back.png", "writing where the player's hand goes", rect((200, 400, 260, 410), (255, 255, 255)), "plain baize"),
    ("back.png", "a mark on the set button's place", rect((310, 230, 330, 250), (0, 0, 0)), "set button"),
]


def main():
    root = sys.argv[1]
    base = check_layout.run(root)
    if base:
        print("FAIL: the committed pictures do not pass to begin with:", base[0])
        return 1
    missed = 0
    with tempfile.TemporaryDirectory() as tmp:
        for picture, what, change, words in CASES:
            shutil.rmtree(os.path.join(tmp, "data"), ignore_errors=True)
            shutil.copytree(os.path.join(root, "data", "cgrp"), os.path.join(tmp, "data", "cgrp"))
            path = os.path.join(tmp, "data", "cgrp", picture)
            img = Image.open(path)
            img.load()
            out = change(img)
            (out if out is not None else img).save(path)
            problems = check_layout.run(tmp)
            if not any(words in p for p in problems):
                missed += 1
                print(f"FAIL: {picture}: {what}: not caught ({problems[:2]})")
    print(f"layout faults: {len(CASES) - missed} of {len(CASES)} caught")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
