#!/usr/bin/python3
"""Checks the committed pictures against the layout the game draws from.

    check_layout.py REPO_ROOT

Sizes; every region drawn; faces, digits and the other sets all different;
the single texels uniform over their 3x3 neighbourhood; nothing outside the
regions; clear (or agreeing) pixels beyond the edges of regions the game
samples off the texel grid; the title items the same at heights 59, 61, 62;
the table plain where hands, plates and the set button go.
"""
import os
import sys

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sheets  # noqa: E402

failures = []


def fail(msg):
    failures.append(msg)


def inside(rect, x, y):
    rx, ry, rw, rh = rect
    return rx <= x < rx + rw and ry <= y < ry + rh


def crop(img, rect):
    x, y, w, h = rect
    return img.crop((x, y, x + w, y + h))


def check_regions_drawn(name, img, regions):
    for label, rect, _, _ in regions:
        a = crop(img, rect).getchannel("A")
        drawn = sum(1 for v in a.getdata() if v > 0)
        if drawn < 0.08 * rect[2] * rect[3]:
            fail(f"{name}: {label} {rect} is nearly empty ({drawn} pixels drawn)")


def check_distinct(name, img, regions, groups):
    for group in groups:
        members = [(label, rect) for label, rect, _, g in regions if g == group]
        seen = {}
        for label, rect in members:
            data = crop(img, rect).tobytes()
            if data in seen:
                fail(f"{name}: {label} is the same picture as {seen[data]}")
            seen[data] = label


def check_texels(name, img, texels, want_alpha=255, max_luma=60, exact=None):
    px = img.load()
    for label, (x, y) in texels.items():
        c = px[x, y]
        for dy in (-1, 0, 1):
            for dx in (-1, 0, 1):
                xx, yy = x + dx, y + dy
                if 0 <= xx < img.size[0] and 0 <= yy < img.size[1] and px[xx, yy] != c:
                    fail(f"{name}: {label} texel ({x}, {y}) = {c} but ({xx}, {yy}) = {px[xx, yy]}")
        if c[3] != want_alpha:
            fail(f"{name}: {label} texel alpha {c[3]}, want {want_alpha}")
        luma = 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2]
        if luma > max_luma:
            fail(f"{name}: {label} texel {c} is not dark")
        if exact is not None and c != exact:
            fail(f"{name}: {label} texel {c}, want {exact}")


def check_gaps(name, img, regions, texels):
    """Outside every region only transparency or a texel's own colour."""
    px = img.load()
    w, h = img.size
    colours = {px[x, y] for x, y in texels.values()}
    covered = Image.new("L", (w, h), 0)
    for _, (x, y, rw, rh), _, _ in regions:
        covered.paste(255, (x, y, x + rw, y + rh))
    cov = covered.tobytes()
    alpha = img.getchannel("A").tobytes()
    bad = 0
    first = None
    for i in range(w * h):
        if alpha[i] == 0 or cov[i]:
            continue
        x, y = i % w, i // w
        if px[x, y] in colours:
            continue
        bad += 1
        if first is None:
            first = (x, y, px[x, y])
    if bad:
        fail(f"{name}: {bad} pixels drawn outside the regions, first at {first}")


def check_edges(name, img, regions, tolerance=24):
    """Beyond each filtered edge: clear, or the agreeing edge of a region of
    the same group (card faces share one silhouette)."""
    px = img.load()
    w, h = img.size
    for label, rect, axes, group in regions:
        if not axes:
            continue
        x0, y0, rw, rh = rect
        sides = []
        if "x" in axes:
            sides += [((x0 - 1, y0 + k), (x0, y0 + k)) for k in range(rh)]
            sides += [((x0 + rw, y0 + k), (x0 + rw - 1, y0 + k)) for k in range(rh)]
        if "y" in axes:
            sides += [((x0 + k, y0 - 1), (x0 + k, y0)) for k in range(rw)]
            sides += [((x0 + k, y0 + rh), (x0 + k, y0 + rh - 1)) for k in range(rw)]
        bad = []
        for (ox, oy), (ix, iy) in sides:
            if not (0 <= ox < w and 0 <= oy < h):
                continue
            outer = px[ox, oy]
            if outer[3] == 0:
                continue
            owner = [g for _, r, _, g in regions if inside(r, ox, oy)]
            if owner and owner[0] == group:
                inner = px[ix, iy]
                if max(abs(a - b) for a, b in zip(outer, inner)) <= tolerance:
                    continue
            bad.append((ox, oy))
        if bad:
            fail(f"{name}: {label}: {len(bad)} pixels beyond its edge would bleed in, first {bad[0]}")


def check_items(img):
    """Rows 539..542 under each item are clear, so heights 59, 61 and 62 all
    show the whole plaque and nothing of the labels or back button."""
    px = img.load()
    for label, (x0, y0, w, h), _, group in sheets.TITLE:
        if group != "item":
            continue
        for y in range(y0 + min(sheets.ITEM_HEIGHTS) - 1, y0 + max(sheets.ITEM_HEIGHTS)):
            for x in range(x0, x0 + w):
                if px[x, y][3]:
                    fail(f"title: {label}: row {y} is drawn, so the item differs by height")
                    break


def check_table(img):
    px = img.load()
    w, h = img.size
    if any(px[x, y][3] != 255 for y in range(0, h, 7) for x in range(0, w, 7)):
        fail("back: the table is not opaque")

    def luma(p):
        return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]

    for label, (x0, y0, rw, rh) in sheets.TABLE_CLEAR:
        vals = [luma(px[x, y]) for y in range(y0, y0 + rh) for x in range(x0, x0 + rw)]
        mean = sum(vals) / len(vals)
        worst = max(abs(v - mean) for v in vals)
        if worst > 22:
            fail(f"back: {label} is not plain baize (a pixel {worst:.0f} off the mean luma)")
    cx, cy, r = sheets.SET_BUTTON_DISC
    vals = [luma(px[x, y]) for y in range(cy - r, cy + r) for x in range(cx - r, cx + r)
            if (x - cx) ** 2 + (y - cy) ** 2 <= r * r]
    mean = sum(vals) / len(vals)
    if max(abs(v - mean) for v in vals) > 22:
        fail("back: the set button's place is not plain baize")


def run(root):
    """All checks on the pictures under root/data/cgrp; the list of problems."""
    del failures[:]
    cgrp = os.path.join(root, "data", "cgrp")

    def load(n):
        return Image.open(os.path.join(cgrp, n))

    card = load("card.png")
    title = load("title.png")
    combo = load("combo.png")
    back = load("back.png")
    if card.size != (512, 512) or card.mode != "RGBA":
        fail(f"card: {card.size} {card.mode}, want (512, 512) RGBA")
    if title.size[0] != 640 or title.size[1] < 640 or title.mode != "RGBA":
        fail(f"title: {title.size} {title.mode}, want 640 wide, 640 or more high, RGBA")
    if combo.size != (256, 256) or combo.mode != "RGBA":
        fail(f"combo: {combo.size} {combo.mode}, want (256, 256) RGBA")
    if back.size != (640, 480):
        fail(f"back: {back.size}, want (640, 480)")
    if failures:
        return list(failures)
    back = back.convert("RGBA")

    check_regions_drawn("card", card, sheets.CARD)
    check_distinct("card", card, sheets.CARD, ["card", "marker", "plate", "digit", "menu", "answer", "burst"])
    check_texels("card", card, sheets.CARD_TEXELS)
    check_gaps("card", card, sheets.CARD, sheets.CARD_TEXELS)
    check_edges("card", card, sheets.CARD)

    check_regions_drawn("title", title, sheets.TITLE)
    check_distinct("title", title, sheets.TITLE, ["item", "label", "digit"])
    check_texels("title", title, sheets.TITLE_TEXELS)
    check_gaps("title", title, sheets.TITLE, sheets.TITLE_TEXELS)
    check_items(title)
    if any(title.getpixel((x, y))[3] != 255 for y in range(0, 480, 5) for x in range(0, 640, 5)):
        fail("title: the title picture is not opaque")

    check_regions_drawn("combo", combo, sheets.COMBO)
    check_distinct("combo", combo, sheets.COMBO, ["banner"])
    check_texels("combo", combo, sheets.COMBO_TEXELS, exact=(0, 0, 0, 255))
    check_gaps("combo", combo, sheets.COMBO, sheets.COMBO_TEXELS)
    check_edges("combo", combo, sheets.COMBO)

    check_table(back)
    return list(failures)


def main():
    problems = run(sys.argv[1])
    for f in problems:
        print("FAIL:", f)
    print("layout:", "ok" if not problems else f"{len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
