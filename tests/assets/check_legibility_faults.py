#!/usr/bin/python3
"""The legibility check must catch what it is there for: each case spoils a
copy of the committed pictures in one way and expects a complaint.

    check_legibility_faults.py REPO_ROOT
"""
import os
import shutil
import sys
import tempfile

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_legibility  # noqa: E402
import sheets  # noqa: E402


def fade(box, keep):
    """The text of box blended toward the baize round it (keep: 0..1)."""
    def f(img):
        img = img.convert("RGB")
        x0, y0, x1, y1 = box
        px = img.load()
        base = px[x0, y0]
        for y in range(y0, y1):
            for x in range(x0, x1):
                c = px[x, y]
                px[x, y] = tuple(int(base[i] + (c[i] - base[i]) * keep) for i in range(3))
        return img
    return f


def squash(box):
    """The text of box squeezed to half its height, in place."""
    def f(img):
        x0, y0, x1, y1 = box
        part = img.crop(box)
        img.paste(img.crop((x0, y1, x1, y1 + (y1 - y0))).resize((x1 - x0, y1 - y0)), (x0, y0))
        h = (y1 - y0) // 2
        img.paste(part.resize((x1 - x0, h)), (x0, y0 + h // 2))
    return f


def recolour(old, new):
    """The pips of one colour given another (the whole sheet)."""
    def f(img):
        img = img.convert("RGBA")
        px = img.load()
        w, h = img.size
        for y in range(h):
            for x in range(w):
                r, g, b, a = px[x, y]
                if max(abs(r - old[0]), abs(g - old[1]), abs(b - old[2])) < 24:
                    px[x, y] = (new[0], new[1], new[2], a)
        return img
    return f


def dim_page(factor):
    def f(img):
        img = img.convert("RGBA")
        px = img.load()
        bg = px[300, 300]
        for y in range(60, 415):
            for x in range(40, 600):
                c = px[x, y]
                px[x, y] = tuple(int(bg[i] + (c[i] - bg[i]) * factor) for i in range(3)) + (c[3],)
        return img
    return f


def shift(box, dx):
    """The text of box drawn again dx pixels along the row."""
    def f(img):
        img = img.convert("RGB")
        img.paste(img.crop(box), (box[0] + dx, box[1]))
        return img
    return f


COMBOS = dict((n, b) for n, b, _ in sheets.TABLE_LEGEND)["the combos"]
CASES = [
    # picture, what, change, words expected in a complaint
    ("back.png", "the combos drawn faint, as at low opacity", fade(COMBOS, 0.45), "the combos text has a contrast"),
    ("back.png", "the COMBOS heading at half height", squash(dict((n, b) for n, b, _ in sheets.TABLE_LEGEND)["COMBOS"]),
     "COMBOS capitals"),
    ("back.png", "the combo's last lines moved off their patch, toward the hand",
     shift(dict((n, b) for n, b, _ in sheets.TABLE_LEGEND)["sweep and joker"], -6), "runs past its patch"),
    ("card.png", "the red pips as dark as the ink", recolour((224, 56, 40), (120, 30, 40)), "pip colours differ"),
    ("help.png", "the page's text dimmed toward the panel", dim_page(0.3), "screen 1's text has a contrast"),
]


def main():
    root = sys.argv[1]
    base = check_legibility.run(root)
    if base:
        print("FAIL: the committed pictures do not pass to begin with:", base[0])
        return 1
    missed = 0
    cases = CASES
    with tempfile.TemporaryDirectory() as tmp:
        for picture, what, change, words in cases:
            shutil.rmtree(os.path.join(tmp, "data"), ignore_errors=True)
            shutil.copytree(os.path.join(root, "data", "cgrp"), os.path.join(tmp, "data", "cgrp"))
            path = os.path.join(tmp, "data", "cgrp", picture)
            img = Image.open(path)
            img.load()
            out = change(img)
            (out if out is not None else img).save(path)
            problems = check_legibility.run(tmp)
            if not any(words in p for p in problems):
                missed += 1
                print(f"FAIL: {picture}: {what}: not caught ({problems[:2]})")
    print(f"legibility faults: {len(cases) - missed} of {len(cases)} caught")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
