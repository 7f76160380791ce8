#!/usr/bin/env python3
"""Writes demo files that play Velmora for real, for benchmarks and long runs.

    gen_demo.py [--scenario random|title|hand|rounds] [--frames N] [--seed S] [-o FILE]

random  the title's play item on frame 53, then random play of the match:
        clicks on hand cards and the set button, the menu opened with the
        right button or the wheel, its buttons and answers, the wheel rolled
        back, idle moves of the pointer.  Leaving for the title is part of
        it: after a click that may have been "yes, return to the title" the
        player waits for the title and chooses play again.
title   the title menu, live and untouched (a still picture)
hand    a match whose first hand is dealt and then waits, no card chosen
rounds  rounds played back to back as fast as the table lets them: the
        table is animating nearly all the time (deals, choices, reveals,
        battles, results)

S seeds both this generator and the game (the demo's seed line), so the
same command always gives the same run.
"""
import argparse
import random
import sys

PLAY_ITEM = (300, 280)          # the title's first item
PLAY_FRAME = 53                 # the first frame the title menu is live

# A click that lands here may be "yes" to the return to the title.
def maybe_leaves(x, y):
    return 150 < x < 190 and 436 < y < 464

# The return fades out over 46 frames and the title's menu is live 53 frames
# after that; waiting 130 frames leaves room to spare.
LEAVE_WAIT = 130
# From the play click to the first frame of the match: 50 frames of fade,
# 51 of introduction.  The first deal then takes 151 more; clicks in it are
# ignored, so the player may start early.
ENTER_WAIT = 110


class Demo:
    def __init__(self, seed):
        self.lines = ["velmora-demo 1", "seed %d" % seed]
        self.x, self.y, self.buttons, self.wheel = 0, 0, 0, 0
        self.last = 0               # frame of the last line written

    def state(self, frame, x=None, y=None, buttons=None, wheel=None):
        if frame < self.last:
            raise ValueError("frames go backwards")
        if x is not None: self.x = x
        if y is not None: self.y = y
        if buttons is not None: self.buttons = buttons
        if wheel is not None: self.wheel = wheel
        self.lines.append("%d %d %d %d %d" % (frame, self.x, self.y, self.buttons, self.wheel))
        self.last = frame

    def click(self, frame, x, y, bit=1, hold=1):
        """Pressed on frame, let go hold frames later; returns the frame after."""
        self.state(frame, x, y, bit, None)
        self.state(frame + hold, None, None, 0, None)
        return frame + hold

    def text(self):
        return "\n".join(self.lines) + "\n"


def random_play(d, rnd, frames):
    d.state(1, 320, 240, 0, 0)
    f = d.click(PLAY_FRAME, *PLAY_ITEM)
    f += rnd.randint(1, 40)
    # What the player does, with how often.
    actions = [("card", 40), ("set", 12), ("right", 4), ("wheel_fwd", 3), ("wheel_back", 3),
               ("menu", 8), ("answer", 6), ("move", 5)]
    names = [a for a, _ in actions]
    weights = [w for _, w in actions]
    while f < frames - 6:
        act = rnd.choices(names, weights)[0]
        hold = rnd.choice((1, 1, 1, 2, 3))
        leaving = False
        if act == "card":
            i = rnd.randrange(7)
            x, y = rnd.randint(104 + 64 * i, 151 + 64 * i), rnd.randint(384, 447)
            f = d.click(f, x, y, 1, hold)
            leaving = maybe_leaves(x, y)
        elif act == "set":
            f = d.click(f, rnd.randint(280, 359), rnd.randint(200, 279), 1, hold)
        elif act == "right":
            # Over the empty middle of the table.
            f = d.click(f, rnd.randint(120, 520), rnd.randint(290, 370), 2, hold)
        elif act in ("wheel_fwd", "wheel_back"):
            d.state(f, None, None, None, d.wheel + (120 if act == "wheel_fwd" else -120))
        elif act == "menu":
            i = rnd.randrange(3)
            f = d.click(f, rnd.randint(161 + 120 * i, 239 + 120 * i), rnd.randint(393, 419), 1, hold)
        elif act == "answer":
            k = rnd.randrange(4)
            x, y = rnd.randint(151 + 60 * k, 189 + 60 * k), rnd.randint(437, 463)
            f = d.click(f, x, y, 1, hold)
            leaving = maybe_leaves(x, y)
        else:
            d.state(f, rnd.randint(0, 639), rnd.randint(0, 479))
        if leaving:
            f += LEAVE_WAIT
            if f >= frames - 6:
                break
            f = d.click(f, *PLAY_ITEM)
            f += ENTER_WAIT
        else:
            f += rnd.randint(2, 30)
    d.state(frames, None, None, 0, None)


def title(d, frames):
    d.state(1, 100, 100, 0, 0)
    d.state(frames)


def hand(d, frames):
    d.state(1, 320, 240, 0, 0)
    d.click(PLAY_FRAME, *PLAY_ITEM)
    d.state(PLAY_FRAME + 2, 600, 300, 0, 0)    # off the cards and the button
    d.state(frames)


def rounds(d, frames):
    d.state(1, 320, 240, 0, 0)
    f = d.click(PLAY_FRAME, *PLAY_ITEM) + ENTER_WAIT
    i = 0
    # Cards 0..6 in turn and the set button between them, a click every 6
    # frames: clicks that come while the table is busy are ignored.
    while f < frames - 14:
        d.click(f, 128 + 64 * (i % 7), 416)
        f += 6
        d.click(f, 320, 240)
        f += 6
        i += 1
    d.state(frames, None, None, 0, None)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--scenario", choices=("random", "title", "hand", "rounds"), default="random")
    ap.add_argument("--frames", type=int, default=300000)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("-o", "--output", default="-")
    a = ap.parse_args()
    if a.frames < 200:
        ap.error("--frames must be at least 200")
    rnd = random.Random(a.seed)
    d = Demo(a.seed)
    if a.scenario == "random":
        random_play(d, rnd, a.frames)
    elif a.scenario == "title":
        title(d, a.frames)
    elif a.scenario == "hand":
        hand(d, a.frames)
    else:
        rounds(d, a.frames)
    out = d.text()
    if a.output == "-":
        sys.stdout.write(out)
    else:
        with open(a.output, "w") as fh:
            fh.write(out)


if __name__ == "__main__":
    main()
