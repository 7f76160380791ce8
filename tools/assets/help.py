"""The rules page, data/cgrp/help.png (640 x 1024).

Two screens of 640 x 480 stacked, (0, 0) and (0, 480): an opaque panel
with transparent margins, laid over the dimmed game picture.  Below them,
at (120, 960, 400, 22), the line shown at the foot of the page on the very
first start; it covers the empty band (120, 420, 400, 22) of either screen.

Text is drawn at its final size (FreeType's own anti-aliasing is the
sharpest at scale 1); the panels are supersampled like everything else.
"""
from PIL import Image, ImageDraw

from .common import SS, canvas, down, font, solid, layer, CREAM, GOLD, GOLD_LIGHT

SCREEN_W, SCREEN_H = 640, 480
SHEET_H = 1024
PANEL = (16, 12, 624, 468)           # inside a screen
PANEL_FILL = (14, 36, 27)
PANEL_EDGE = GOLD
TEXT = CREAM
HEADING = GOLD_LIGHT
HINT = (200, 208, 190)
BAND = (120, 420, 400, 22)           # the first start's foot line, on a screen
BAND_SOURCE = (120, 960, 400, 22)    # where the sheet keeps it
BAND_TEXT = "Press F1 for this page at any time"

BODY_PX = 13                         # DejaVu Sans: caps of about 9.5 pixels
HEAD_PX = 14
LINE = 17
LEFT, RIGHT = 40, 600
BULLET_INDENT = 14

# The rules as the game plays them.  ("h", text) a heading, ("p", text) a
# bulleted paragraph, ("gap", n) n pixels of space.
SCREENS = [
    [
        ("h", "THE ROUND"),
        ("p", "You hold seven cards. Click five of them, in the order of the places 1 to 5 "
              "of your row: they lie face down. The right button takes the row back; "
              "SET plays it."),
        ("p", "The rival's hand lies open: you see every card it may play. It lays five "
              "face down as well, and then both rows turn over."),
        ("p", "A deck lasts five rounds; then it is shuffled and dealt anew."),
        ("gap", 6),
        ("h", "COMBOS, STRONGEST FIRST"),
        ("p", "Straight flush, four of a kind, full house, straight, flush. Pairs and "
              "threes count for nothing."),
        ("p", "A-2-3-4-5 and 10-J-Q-K-A are straights; Q-K-A-2-3 is not."),
        ("p", "A joker in a row spoils its combo."),
        ("p", "A row with a stronger combo sweeps the whole other row and wins 5 to 0; "
              "equal combos draw 5 to 5. Where any combo shows, no column is fought."),
    ],
    [
        ("h", "BATTLES, WHEN NO COMBO SHOWS"),
        ("p", "The columns fight one by one, left to right; the beaten card leaves the table."),
        ("p", "A two beats the joker; the joker beats every other card. Two jokers both fall."),
        ("p", "Suits of different colours: the suit cycle decides. Spade beats heart, heart "
              "beats club, club beats diamond, diamond beats spade."),
        ("p", "Suits of the same colour (spade and club dark, heart and diamond red): the "
              "ace wins, otherwise the higher rank. Equal ranks both fall."),
        ("p", "The side with more cards left wins the round."),
        ("gap", 6),
        ("h", "RECORDS AND THE COMMAND MENU"),
        ("p", "The plates at the sides of the table count this match. The right button, "
              "or the wheel turned forward, opens the command menu: its plates count all "
              "games, with how often you made each combo. From it: return to the title, "
              "clear the records, close."),
        ("gap", 6),
        ("h", "KEYS"),
        ("p", "F1 shows this page; the game waits meanwhile. F11 or Alt+Enter: fullscreen. "
              "Escape quits the game at once, even in a match."),
        ("p", "No mouse: the arrows, Tab, Home and End move the frame; Return or Space "
              "clicks; 1 to 7 pick a card; Backspace takes back; M opens the menu. A pad: "
              "d-pad or stick, A clicks, B takes back, Y opens the menu, Back held quits."),
    ],
]
FOOT = [
    "Page Down, Return or click: next page    \u00b7    F1 or Escape: back to the game",
    "Return, click, F1 or Escape: back to the game",
]


def _wrap(text, fnt, width):
    lines, line = [], ""
    for word in text.split():
        trial = (line + " " + word).strip()
        if fnt.getlength(trial) <= width or not line:
            line = trial
        else:
            lines.append(line)
            line = word
    if line:
        lines.append(line)
    return lines


def _panel(w, h, fill, edge, radius):
    img = canvas(w, h)
    W, H = img.size
    m = Image.new("L", (W, H), 0)
    ImageDraw.Draw(m).rounded_rectangle((0, 0, W - 1, H - 1), radius=radius * SS, fill=255)
    layer(img, solid((W, H), edge, m))
    inner = Image.new("L", (W, H), 0)
    ImageDraw.Draw(inner).rounded_rectangle((2 * SS, 2 * SS, W - 1 - 2 * SS, H - 1 - 2 * SS),
                                            radius=(radius - 2) * SS, fill=255)
    layer(img, solid((W, H), fill, inner))
    return down(img)


def screen(k):
    """Screen k (0 or 1) of the page, 640 x 480."""
    img = Image.new("RGBA", (SCREEN_W, SCREEN_H), (0, 0, 0, 0))
    x0, y0, x1, y1 = PANEL
    img.alpha_composite(_panel(x1 - x0, y1 - y0, PANEL_FILL, PANEL_EDGE, 12), (x0, y0))
    d = ImageDraw.Draw(img)
    title = font("serif-bold", 22)
    body = font("sans", BODY_PX)
    head = font("sans-bold", HEAD_PX)
    small = font("sans", 12)
    d.text((320, 40), "HOW TO PLAY", font=title, fill=HEADING, anchor="mm")
    d.text((RIGHT, 40), f"{k + 1} / 2", font=small, fill=HINT, anchor="rm")
    d.line((LEFT, 58, RIGHT, 58), fill=GOLD, width=1)
    y = 74
    for kind, text in SCREENS[k]:
        if kind == "gap":
            y += text
            continue
        if kind == "h":
            d.text((LEFT, y), text, font=head, fill=HEADING, anchor="ls")
            y += LINE + 2
            continue
        d.text((LEFT + 3, y), "\u2022", font=body, fill=HEADING, anchor="ls")
        for line in _wrap(text, body, RIGHT - LEFT - BULLET_INDENT):
            d.text((LEFT + BULLET_INDENT, y), line, font=body, fill=TEXT, anchor="ls")
            y += LINE
        y += 3
    assert y - LINE < BAND[1], f"screen {k + 1} runs into the foot ({y})"
    d.line((LEFT, 444, RIGHT, 444), fill=(60, 84, 66), width=1)
    d.text((320, 452), FOOT[k], font=small, fill=HINT, anchor="mm")
    return img


def band():
    """The first start's foot line: panel-coloured, opaque."""
    img = Image.new("RGBA", BAND[2:], PANEL_FILL + (255,))
    ImageDraw.Draw(img).text((BAND[2] // 2, BAND[3] // 2), BAND_TEXT, font=font("sans-bold", 13),
                             fill=GOLD_LIGHT, anchor="mm")
    return img


def build_sheet():
    sheet = Image.new("RGBA", (SCREEN_W, SHEET_H), (0, 0, 0, 0))
    for k in range(2):
        sheet.alpha_composite(screen(k), (0, SCREEN_H * k))
    sheet.alpha_composite(band(), BAND_SOURCE[:2])
    return sheet
