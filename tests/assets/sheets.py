"""The picture layouts the game relies on, as (x, y, w, h) regions.

Kept here, apart from the generator, so that the checks hold the pictures to
the layout the drawing code uses rather than to whatever the generator says.
`filtered` names the axes along which the game samples a region with
filtering off the texel grid (rotated, squeezed or enlarged quads); those
regions need clear (or matching) pixels just beyond their edges.
"""

CARD = []      # (name, rect, filtered axes, group)
for c in range(1, 53):
    CARD.append((f"face {c}", (((c - 1) % 10) * 48, ((c - 1) // 10) * 64, 48, 64), "x", "card"))
CARD.append(("joker", (416, 448, 48, 64), "x", "card"))
CARD.append(("back", (464, 448, 48, 64), "x", "card"))
for j in range(5):
    CARD.append((f"marker {j}", (32 * j + 1, 447, 32, 64), "xy", "marker"))
CARD.append(("set button", (432, 368, 80, 80), "", "set"))
for p, n in enumerate(("win", "lose", "draw")):
    CARD.append((f"plate {n}", (128 * p, 384, 128, 64), "", "plate"))
for d in range(10):
    CARD.append((f"digit {d}", (210 + 20 * d, 476, 20, 36), "", "digit"))
for i, n in enumerate(("return to title", "clear records", "close")):
    CARD.append((f"menu {n}", (170 + 80 * i, 448, 80, 28), "", "menu"))
for c, n in enumerate(("yes", "no")):
    CARD.append((f"answer {n}", (432 + 40 * c, 320, 40, 28), "", "answer"))
for v in range(11, 16):
    CARD.append((f"burst {v}", (48 * v - 430, 322, 44, 60), "xy", "burst"))
CARD_TEXELS = {"shade": (171, 510)}

TITLE = []
TITLE.append(("title picture", (0, 0, 640, 480), "", "picture"))
for i, n in enumerate(("play", "options", "quit")):
    TITLE.append((f"item {n}", (128 * i + 1, 481, 126, 62), "", "item"))
for s, n in enumerate(("music", "effects")):
    TITLE.append((f"label {n}", (128 * s, 540, 128, 50), "", "label"))
TITLE.append(("track", (200, 604, 202, 7), "", "track"))
TITLE.append(("knob", (200, 611, 11, 11), "", "knob"))
for d in range(10):
    TITLE.append((f"digit {d}", (20 * d, 604, 20, 35), "", "digit"))
TITLE.append(("back button", (256, 540, 160, 50), "", "button"))
TITLE_TEXELS = {"dimmer": (638, 481)}
ITEM_HEIGHTS = (59, 61, 62)

COMBO = []
for n, name in enumerate(("flush", "straight", "full house", "four of a kind", "straight flush"), 1):
    COMBO.append((f"banner {name}", (0, 50 * (5 - n), 256, 50), "xy", "banner"))
COMBO_TEXELS = {"fade": (1, 254)}

# Where the game draws over the table: these stay plain baize.
TABLE_CLEAR = [
    ("player hand", (104, 384, 448, 64)),
    ("computer hand", (104, 32, 448, 64)),
    ("player plate", (16, 192, 96, 84)),
    ("computer plate", (528, 192, 96, 84)),
]
SET_BUTTON_DISC = (320, 240, 38)   # centre and radius of the button's disc

# The table's legend text, as boxes (x0, y0, x1, y1) that hold one group of
# text and the baize round it; caps: the box holds capitals only, so its ink
# height is the height of its capitals.
TABLE_LEGEND = [
    ("SUITS", (34, 6, 80, 23), True),
    ("each beats the next", (22, 114, 92, 141), False),
    ("RIVAL ROW", (24, 144, 106, 160), True),
    ("rival row arrow", (30, 160, 122, 172), False),
    ("YOUR ROW", (24, 304, 106, 320), True),
    ("your row arrow", (30, 320, 122, 332), False),
    ("THIS MATCH, left", (20, 279, 108, 293), True),
    ("THIS MATCH, right", (532, 279, 620, 293), True),
    ("JOKERS", (570, 6, 624, 23), True),
    ("beats all", (570, 68, 624, 84), False),
    ("joker arrow", (588, 86, 604, 112), False),
    ("but a two beats it", (566, 155, 628, 183), False),
    ("menu records caption", (190, 8, 484, 24), False),
    ("COMBOS", (548, 296, 614, 310), True),
    ("the combos", (530, 309, 632, 384), False),
    ("sweep and joker", (558, 382, 632, 447), False),
    ("rank order", (104, 457, 552, 476), False),
]
SUIT_NAMES = ["spade", "heart", "club", "diamond"]

# The rules page: where the first start's foot line is kept.
HELP_BAND = (120, 960, 400, 22)
