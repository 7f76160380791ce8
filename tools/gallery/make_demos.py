#!/usr/bin/env python3
"""Writes the demo files of the screenshot gallery (tools/gallery/*.dem).

    make_demos.py [--velmora build/velmora] [--data build/data.bin]

Each demo is played for real: after every step the demo so far is run
headless with a trace, and the next click goes in on the first frame in
which the game takes it (the title's menu live, the turn waiting for a card,
the command menu idle).  So the demos click nothing that the game ignores,
and a change to the game's timing needs only this script run again.  The
files are committed; tools/shots.py reads them and never runs this.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))

# Where things are on the screen (window pixels).
TITLE_PLAY = (320, 285)
TITLE_OPTIONS = (320, 350)
OPTIONS_BACK = (320, 345)
SET_BUTTON = (320, 240)
MENU_BUTTON = [(200, 406), (320, 406), (440, 406)]   # return, clear, close
ANSWER_YES = [(170, 450), (290, 450)]               # of return, of clear
OFF_TABLE = (600, 330)                              # over nothing that reacts


def hand_card(i):
    return (128 + 64 * i, 416)


def slider_x(value):
    # The value follows the pointer as (x - 273) / 2.
    return 273 + 2 * value


class Demo:
    """A demo file under construction, and the run of it so far."""

    def __init__(self, velmora, root, seed, comment):
        self.velmora, self.root = velmora, root
        self.head = ["velmora-demo 1"] + ["# " + c for c in comment] + ["seed %d" % seed]
        self.body = []
        self.x, self.y, self.buttons, self.wheel = 0, 0, 0, 0
        self.last = 0
        self.cache = (None, None)

    def text(self):
        return "\n".join(self.head + self.body) + "\n"

    def note(self, line):
        self.body.append("# " + line)

    def mouse(self, frame, x=None, y=None, buttons=None, wheel=None):
        assert frame >= self.last, "frames go backwards"
        if x is not None:
            self.x, self.y = x, y
        if buttons is not None:
            self.buttons = buttons
        if wheel is not None:
            self.wheel = wheel
        line = "%d %d %d %d %d" % (frame, self.x, self.y, self.buttons, self.wheel)
        # A later line of the same frame wins: keep only that one.
        mice = [i for i, l in enumerate(self.body) if not l.startswith("#")]
        if mice and frame == self.last:
            del self.body[mice[-1]]
        self.body.append(line)
        self.last = frame

    def states(self, ahead):
        """The state after every frame of the run, up to last + ahead."""
        key = (self.text(), ahead)
        if self.cache[0] == key:
            return self.cache[1]
        with tempfile.TemporaryDirectory() as tmp:
            dem, trace = os.path.join(tmp, "d.dem"), os.path.join(tmp, "t.jsonl")
            with open(dem, "w") as fh:
                fh.write(self.text())
            subprocess.run([self.velmora, "--headless", "--root", self.root, "--replay", dem,
                            "--frames", str(self.last + ahead), "--trace", trace], check=True,
                           stdout=subprocess.DEVNULL)
            out = {}
            with open(trace) as fh:
                for line in fh:
                    s = json.loads(line)
                    if s["k"] == "frame":
                        s.pop("q", None)
                        out[s["f"]] = s
        self.cache = (key, out)
        return out

    def first(self, what, pred, ahead=1500):
        """The first frame after the last line whose state (after the frame) holds."""
        states = self.states(ahead)
        for f in range(self.last, self.last + ahead + 1):
            if f in states and pred(states[f]):
                return f
        sys.exit("make_demos: never %s (from frame %d)" % (what, self.last))

    def click_when(self, what, pred, pos, button=1, hold=1):
        """Moves there at once and presses in the first frame that takes the click."""
        f = self.first(what, pred)
        self.mouse(max(self.last, f), *pos, buttons=0)
        self.mouse(f + 1, *pos, buttons=button)
        self.mouse(f + 1 + hold, buttons=0)
        return f + 1

    def drag(self, start, xs, y):
        """Presses at start, moves through xs a frame apart, lets go at the last."""
        f = self.last + 1
        self.mouse(f, start, y, buttons=1)
        for x in xs:
            f += 2
            self.mouse(f, x, y, buttons=1)
        self.mouse(f + 1, buttons=0)


# ---------------------------------------------------------------------------
# What the game is doing
# ---------------------------------------------------------------------------

def title_live(s):
    return s["scene"] == 0 and s["timer"] >= 52


def options_live(s):
    return s["scene"] == 6 and s["timer"] == 16


def turn_idle(s):
    """The turn waits for a card, the set button or the menu."""
    return s["scene"] == 3 and s["phase"] == 1 and s["mode"] == 0 and s["timer"] <= 0


def menu_idle(mode):
    return lambda s: s["scene"] == 3 and s["phase"] == 1 and s["mode"] == mode and s["timer"] <= 0


def laid(s):
    return sum(1 for v in s["rows"][0] if v)


def play_round(d, cards, label, pause=None):
    """Lays the given hand slots in order, commits, and waits for the next turn.

    pause = (n, frames): after the n-th card the player waits that long."""
    d.note("%s: hand slots %s, then the set button" % (label, ", ".join(map(str, cards))))
    for n, i in enumerate(cards):
        if pause and n == pause[0]:
            d.note("A pause of %d frames with %d cards laid." % (pause[1], n))
            f = d.first("idle with %d cards" % n, lambda s: turn_idle(s) and laid(s) == n)
            d.mouse(f + pause[1], *OFF_TABLE)
        d.click_when("idle for card %d" % n, lambda s, n=n: turn_idle(s) and laid(s) == n,
                     hand_card(i))
    d.click_when("ready to set", lambda s: turn_idle(s) and laid(s) == 5, SET_BUTTON)
    d.mouse(d.last + 1, *OFF_TABLE)


def start_match(d):
    d.note("Play on the first live frame of the title.")
    d.mouse(1, 320, 240)
    d.click_when("title live", title_live, TITLE_PLAY)
    d.mouse(d.last + 1, *OFF_TABLE)


def best_choice(hand):
    """Hand slots for five cards forming the strongest combo there is, or None."""
    from itertools import combinations
    best, pick = 0, None
    for slots in combinations(range(7), 5):
        cards = [hand[i] for i in slots]
        v = combo_value(cards)
        if v > best:
            best, pick = v, list(slots)
    return pick


def combo_value(cards):
    if any(c > 52 or c <= 0 for c in cards):
        return 0
    v = sorted(c - 1 for c in cards)
    r = sorted(x % 13 for x in v)
    suits = {x // 13 for x in v}
    run = all(r[k + 1] == r[k] + 1 for k in range(1, 4))
    straight = run and (r[0] == r[1] - 1 or (r[0] == 0 and r[4] == 12))
    srun = all(v[k + 1] == v[k] + 1 for k in range(1, 4))
    if v[0] // 13 == v[4] // 13 and srun and (v[0] == v[1] - 1 or v[0] == v[4] - 12):
        return 5
    if r[0] == r[3] or r[1] == r[4]:
        return 4
    if r[0] == r[1] and r[3] == r[4] and r[2] in (r[1], r[3]):
        return 3
    if straight:
        return 2
    if len(suits) == 1:
        return 1
    return 0


# ---------------------------------------------------------------------------
# The demos
# ---------------------------------------------------------------------------

def title_menu(d):
    d.note("The pointer rests on the play item: once the menu is live it is lit.")
    d.mouse(1, *TITLE_PLAY)
    d.mouse(90)


def options(d):
    d.note("The options item on the first live frame of the title.")
    d.mouse(1, 320, 240)
    d.click_when("title live", title_live, TITLE_OPTIONS)
    d.mouse(d.first("options live", options_live) + 1, slider_x(100), 225)
    d.note("Music from 100 down to 40, effects from 100 down to 70, each")
    d.note("dragged from its knob; then the pointer rests on the back button.")
    d.drag(slider_x(100), [440, 410, 380, slider_x(40)], 225)
    d.drag(slider_x(100), [450, 430, slider_x(70)], 275)
    d.mouse(d.last + 2, *OPTIONS_BACK)
    d.mouse(d.last + 30)


def three_rounds(d):
    start_match(d)
    play_round(d, [0, 1, 2, 3, 4], "Round 1", pause=(3, 40))
    d.mouse(d.first("round 1 over", lambda s: turn_idle(s) and sum(s["match"]) == 1), *OFF_TABLE)
    play_round(d, [6, 5, 4, 3, 2], "Round 2")
    d.mouse(d.first("round 2 over", lambda s: turn_idle(s) and sum(s["match"]) == 2), *OFF_TABLE)
    play_round(d, [1, 3, 5, 0, 2], "Round 3")
    d.mouse(d.first("round 3 over", lambda s: turn_idle(s) and sum(s["match"]) == 3) + 1)


def combo_round(d):
    """Round 1 with the strongest combo the first hand holds."""
    start_match(d)
    f = d.first("first turn", turn_idle)
    pick = best_choice(d.states(1500)[f]["hands"][0])
    if not pick:
        sys.exit("make_demos: the first hand of this seed holds no combo")
    play_round(d, pick, "Round 1, a combo")
    d.mouse(d.first("round 1 over", lambda s: turn_idle(s) and sum(s["match"]) == 1), *OFF_TABLE)


def records_menu(d):
    combo_round(d)
    d.note("The right button with an empty row opens the command menu; the")
    d.note("pointer then rests on the clear-records button, which lights up.")
    d.click_when("turn idle", turn_idle, OFF_TABLE, button=2)
    d.mouse(d.first("menu open", menu_idle(1)) + 1, *MENU_BUTTON[1])
    d.mouse(d.last + 30)


def return_to_title(d):
    records_menu(d)
    d.note("Return to the title, yes; the table and the music fade out.")
    d.click_when("menu idle", menu_idle(1), MENU_BUTTON[0])
    d.click_when("confirmation open", menu_idle(2), ANSWER_YES[0])
    d.mouse(d.first("title again", lambda s: s["scene"] == 0 and s["timer"] > 4))


DEMOS = [
    ("title-menu", 1, title_menu, ["The title with its menu live."]),
    ("options-40-70", 1, options, ["The options screen with the music at 40 and the effects at 70."]),
    ("three-rounds", 1, three_rounds,
     ["Three rounds: three cards chosen, the commit, a win by suit with its",
      "burst, the result plate, and a table with results on its plates."]),
    ("full-house", 180, combo_round, ["A first round in which the player lays a full house."]),
    ("records-menu", 180, records_menu,
     ["After a full house, the command menu with the records."]),
    ("return-to-title", 180, return_to_title,
     ["After a full house, the command menu, return to the title, yes."]),
]


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--velmora", default=os.path.join(SOURCE, "build", "velmora"))
    ap.add_argument("--data", default=os.path.join(SOURCE, "build", "data.bin"))
    ap.add_argument("names", nargs="*", help="only these demos")
    a = ap.parse_args()
    with tempfile.TemporaryDirectory() as root:
        os.symlink(os.path.abspath(a.data), os.path.join(root, "data.bin"))
        for name, seed, build, comment in DEMOS:
            if a.names and name not in a.names:
                continue
            d = Demo(a.velmora, root, seed, comment)
            build(d)
            path = os.path.join(HERE, name + ".dem")
            with open(path, "w") as fh:
                fh.write(d.text())
            print("wrote %s (%d lines, to frame %d)" % (os.path.relpath(path, SOURCE),
                                                      len(d.body), d.last))


if __name__ == "__main__":
    main()
