#!/usr/bin/python3
"""Checks that the table's legend, the cards' suits and the rules page read
at scale 1, measured on the committed pictures.

    check_legibility.py REPO_ROOT [--figures]

- Table legend (back.png): in every text box, the WCAG contrast between the
  text fill (its brightest pixels) and the lightest 5 % of the baize behind
  it is at least 4.5 : 1; the capitals stand at least 7 pixels tall.
  Every text that stands on a darker patch (all but the two row labels and
  their arrows) lies inside it, its ink at least PANEL_MARGIN_X pixels in
  from the patch's sides and PANEL_MARGIN_Y from its top and bottom,
  corners rounded (the patches as the table's generator lays them,
  tools/assets/table.py; two patches that meet count as one).
- Suits (card.png): the two pip colours differ in CIE lightness by at least
  MIN_LIGHTNESS_GAP in colour, in greyscale and in a protanopia rendering
  (Machado, Oliveira and Fernandes 2009, full severity), and each pair that
  shares a colour has the same lightness.
- Rules page (help.png): 640 x 1024; both screens' text at least 4.5 : 1
  against the panel; capitals at least 8 pixels; the first start's foot line
  opaque where the page draws it from.
--figures prints the measured figures (for docs/art.md).
"""
import os
import sys

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sheets  # noqa: E402

MIN_CONTRAST = 4.5
MIN_LEGEND_CAPS = 7
MIN_PAGE_CAPS = 8
MIN_LIGHTNESS_GAP = 25.0
PANEL_MARGIN_X, PANEL_MARGIN_Y = 6, 2
# The legend texts that stand on the baize itself, not on a patch.
OFF_PANEL = {"RIVAL ROW", "rival row arrow", "YOUR ROW", "your row arrow"}

# Machado, Oliveira and Fernandes (2009), protanopia at severity 1.0, on
# linear RGB.
PROTANOPIA = ((0.152286, 1.052583, -0.204868),
              (0.114503, 0.786281, 0.099216),
              (-0.003882, -0.048116, 1.051998))

failures = []
figures = []


def fail(msg):
    failures.append(msg)


def linear(c):
    c /= 255.0
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def luminance(rgb):
    r, g, b = (linear(v) for v in rgb[:3])
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(l1, l2):
    hi, lo = max(l1, l2), min(l1, l2)
    return (hi + 0.05) / (lo + 0.05)


def lightness(y):
    f = y ** (1 / 3) if y > 216 / 24389 else (24389 / 27 * y + 16) / 116
    return 116 * f - 16


def protanopia_luminance(rgb):
    lin = [linear(v) for v in rgb[:3]]
    out = [max(0.0, min(1.0, sum(PROTANOPIA[i][j] * lin[j] for j in range(3)))) for i in range(3)]
    return 0.2126 * out[0] + 0.7152 * out[1] + 0.0722 * out[2]


def grey_luminance(rgb):
    """The luminance of the picture turned to grey the usual way (8-bit luma)."""
    g = round(0.299 * rgb[0] + 0.587 * rgb[1] + 0.114 * rgb[2])
    return luminance((g, g, g))


def percentile(values, p):
    v = sorted(values)
    return v[min(len(v) - 1, int(p * (len(v) - 1) + 0.5))]


# ---- table legend -----------------------------------------------------------

def legend_box(img, label, box, caps):
    """Text fill against the lightest 5 % of the baize around it; the ink
    height where the box holds capitals only."""
    x0, y0, x1, y1 = box
    px = img.load()
    lum = {(x, y): luminance(px[x, y]) for y in range(y0, y1) for x in range(x0, x1)}
    top = max(lum.values())
    low = percentile(list(lum.values()), 0.2)
    mid = (top + low) / 2
    ink = {p for p, v in lum.items() if v > mid}
    if not ink:
        fail(f"table: no legend text in the {label} box {box}")
        return
    fill = percentile([lum[p] for p in ink], 0.9)   # fully covered pixels: the fill itself
    # The baize: every pixel at least two pixels away from any trace of
    # text, anti-aliased edges included.
    trace = {p for p, v in lum.items() if v > low + (top - low) * 0.12}
    near = set()
    for (x, y) in trace:
        for dy in range(-2, 3):
            for dx in range(-2, 3):
                near.add((x + dx, y + dy))
    felt = [v for p, v in lum.items() if p not in near]
    if len(felt) < 20:
        fail(f"table: the {label} box {box} holds too little baize to measure")
        return
    behind = percentile(felt, 0.95)
    c = contrast(fill, behind)
    rows = sorted({y for _, y in ink})
    height = rows[-1] - rows[0] + 1
    figures.append(f"| {label} | {c:.1f} : 1 | {height if caps else '-'} |")
    if c < MIN_CONTRAST:
        fail(f"table: the {label} text has a contrast of {c:.2f} : 1 to the lightest baize behind it")
    if caps and height < MIN_LEGEND_CAPS:
        fail(f"table: the {label} capitals are {height} pixels tall")


def legend_ink(img, box):
    """The pixels of a legend box that hold any trace of its text."""
    x0, y0, x1, y1 = box
    px = img.load()
    lum = {(x, y): luminance(px[x, y]) for y in range(y0, y1) for x in range(x0, x1)}
    top = max(lum.values())
    low = percentile(list(lum.values()), 0.2)
    return {p for p, v in lum.items() if v > low + (top - low) * 0.12}


def inside_patch(x, y, patch, radius):
    """Pixel (x, y) (its centre) lies inside the rounded rectangle."""
    x0, y0, x1, y1 = patch
    cx, cy = x + 0.5, y + 0.5
    if not (x0 <= cx <= x1 and y0 <= cy <= y1):
        return False
    dx = max(x0 + radius - cx, 0, cx - (x1 - radius))
    dy = max(y0 + radius - cy, 0, cy - (y1 - radius))
    return dx * dx + dy * dy <= radius * radius


def legend_on_patches(img, patches, radius, label, box):
    """Every trace of the text, with the margins around it, lies inside
    the patches."""
    mx, my = PANEL_MARGIN_X, PANEL_MARGIN_Y
    out = [(x, y) for (x, y) in legend_ink(img, box)
           if not all(any(inside_patch(x + dx, y + dy, p, radius) for p in patches)
                      for dx in (-mx, 0, mx) for dy in (-my, 0, my))]
    if out:
        xs, ys = [p[0] for p in out], [p[1] for p in out]
        fail(f"table: the {label} text runs past its patch: {len(out)} pixels of it less than "
             f"{mx} pixels from a side or {my} from the top or bottom, in x {min(xs)}..{max(xs)}, "
             f"y {min(ys)}..{max(ys)}")


def check_legend(back, patches=None, radius=8):
    for label, box, caps in sheets.TABLE_LEGEND:
        legend_box(back, label, box, caps)
        if patches is not None and label not in OFF_PANEL:
            legend_on_patches(back, patches, radius, label, box)


def table_patches():
    """The patches and their corners' radius as the generator of this tree
    lays them."""
    tools = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools")
    if tools not in sys.path:
        sys.path.insert(0, tools)
    from assets import table
    return table.LEGEND_PATCHES, table.PATCH_RADIUS


# ---- suits ------------------------------------------------------------------

def pip_colour(card, code):
    """The colour at the heart of the big pip of a plain face (2 to 10)."""
    x, y, _, _ = sheets.CARD[code - 1][1]
    cx, cy = x + 27, y + 39
    px = card.load()
    vals = [px[cx + dx, cy + dy] for dy in (-1, 0, 1) for dx in (-1, 0, 1)]
    return tuple(sorted(v[i] for v in vals)[4] for i in range(3))


def check_suits(card):
    # Suit s, rank 5: code 13 s + 5.
    colours = [pip_colour(card, 13 * s + 5) for s in range(4)]
    for name, lum in (("colour", luminance), ("greyscale", grey_luminance),
                      ("protanopia", protanopia_luminance)):
        L = [lightness(lum(c)) for c in colours]
        for a, b in ((0, 2), (1, 3)):
            if abs(L[a] - L[b]) > 3:
                fail(f"suits: {sheets.SUIT_NAMES[a]} and {sheets.SUIT_NAMES[b]} share a colour "
                     f"but differ in lightness in {name} ({L[a]:.0f}, {L[b]:.0f})")
        gap = abs((L[1] + L[3]) / 2 - (L[0] + L[2]) / 2)
        figures.append(f"| suits, {name} | L* {L[0]:.0f} (ink) against {L[1]:.0f} (red): {gap:.0f} |")
        if gap < MIN_LIGHTNESS_GAP:
            fail(f"suits: in {name} the two pip colours differ by only {gap:.1f} in lightness")


# ---- rules page --------------------------------------------------------------

def ink_rows(img, box, bg):
    """Rows of box holding a pixel that stands apart from the background."""
    x0, y0, x1, y1 = box
    px = img.load()
    lb = luminance(bg)
    return [y for y in range(y0, y1)
            if any(contrast(luminance(px[x, y]), lb) > 1.6 for x in range(x0, x1))]


def runs(rows):
    out = []
    for y in rows:
        if out and y == out[-1][1] + 1:
            out[-1][1] = y
        else:
            out.append([y, y])
    return out


def check_page(page):
    if page.size != (640, 1024) or page.mode != "RGBA":
        fail(f"help: {page.size} {page.mode}, want (640, 1024) RGBA")
        return
    px = page.load()
    x, y, w, h = sheets.HELP_BAND
    if any(px[i, j][3] != 255 for j in range(y, y + h) for i in range(x, x + w)):
        fail("help: the first start's foot line is not opaque")
    for k in range(2):
        oy = 480 * k
        # The panel's fill: the commonest colour inside it.
        counts = {}
        for j in range(oy + 60, oy + 440, 3):
            for i in range(40, 600, 3):
                counts[px[i, j][:3]] = counts.get(px[i, j][:3], 0) + 1
        bg = max(counts, key=counts.get)
        if any(px[i, oy + j][3] != 255 for j in range(20, 460, 10) for i in range(24, 616, 10)):
            fail(f"help: screen {k + 1}'s panel is not opaque")
        lb = luminance(bg)
        worst = None
        for label, box in (("text", (40, oy + 60, 600, oy + 415)), ("foot", (40, oy + 446, 600, oy + 462))):
            lums = [luminance(px[i, j]) for j in range(box[1], box[3]) for i in range(box[0], box[2])]
            ink = [v for v in lums if contrast(v, lb) > 2.0]
            if not ink:
                fail(f"help: no {label} on screen {k + 1}")
                continue
            # The dimmest text colour in use: the fill of the faintest
            # glyphs, not their anti-aliased edges.
            top = sorted(ink)
            fill = percentile(top, 0.5)
            c = contrast(fill, lb)
            worst = c if worst is None else min(worst, c)
            figures.append(f"| rules page {k + 1}, {label} | {c:.1f} : 1 | |")
            if c < MIN_CONTRAST:
                fail(f"help: screen {k + 1}'s {label} has a contrast of {c:.2f} : 1")
        # Capitals: the first letter of every bulleted line (after the bullet
        # at x 43..48), measured where it stands alone.
        bullets = [r for r in runs(ink_rows(page, (43, oy + 60, 49, oy + 415), bg))
                   if not ink_rows(page, (38, r[0], 42, r[1] + 1), bg)]   # not a heading
        if not bullets:
            fail(f"help: screen {k + 1} has no bulleted line")
        for b0, b1 in bullets:
            glyph = ink_rows(page, (54, b0 - 9, 60, b1 + 8), bg)
            height = glyph[-1] - glyph[0] + 1 if glyph else 0
            if height < MIN_PAGE_CAPS:
                fail(f"help: screen {k + 1}, line at y {b0 - oy}: capitals {height} pixels tall")
        if bullets:
            heights = []
            for b0, b1 in bullets:
                glyph = ink_rows(page, (54, b0 - 9, 60, b1 + 8), bg)
                heights.append(glyph[-1] - glyph[0] + 1 if glyph else 0)
            figures.append(f"| rules page {k + 1}, capitals | | {min(heights)} |")


def run(root):
    del failures[:]
    del figures[:]
    cgrp = os.path.join(root, "data", "cgrp")
    back = Image.open(os.path.join(cgrp, "back.png")).convert("RGB")
    card = Image.open(os.path.join(cgrp, "card.png")).convert("RGBA")
    page = Image.open(os.path.join(cgrp, "help.png"))
    check_legend(back, *table_patches())
    check_suits(card)
    check_page(page)
    return list(failures)


def main():
    problems = run(sys.argv[1])
    if "--figures" in sys.argv[2:]:
        print("| what | contrast | capitals (px) |\n|---|---|---|")
        print("\n".join(figures))
    for f in problems:
        print("FAIL:", f)
    print("legibility:", "ok" if not problems else f"{len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
