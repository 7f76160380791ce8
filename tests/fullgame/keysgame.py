#!/usr/bin/env python3
"""A whole game in the real window, played with the keys alone.

    keysgame.py --velmora EXE --data DATA_BIN --xtool XTOOL

Starts the game in a window (under the X server DISPLAY names) and plays it
with xdotool key, never touching the pointer: the title, the options with
both sliders moved by the arrows, a match with a take-back, rows laid by the
number keys and by the arrows, the set button, the command menu opened by M
with its clear-records question answered no, a round, the menu's return to
the title answered yes, and the quit item.  Every step waits on what the
game's trace shows.  The recorded demo, replayed headless, gives the same
trace frame for frame.

Then the outline of the focus, in pictures of the window itself (xtool
grab) at scale 1 and 2 with either renderer, and not in the --screenshot of
the same frames.

Exit 0 pass, 1 fail, 77 skipped.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
# The picture readers of the gallery's tool.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import fullgame  # noqa: E402
import shots  # noqa: E402
from fullgame import Failure, WAIT, menu_idle, laid, title_live, turn_idle  # noqa: E402

# The light ring of the outline, and where it runs over the title's second
# item (its place: x 256, y 328, 128 x 48): four pixels out, two wide.
OUTLINE = (255, 216, 0)
ITEM1_RING = [(320, 324), (320, 325), (252, 350), (387, 350), (320, 379)]


class KeyGame(fullgame.Game):
    def key(self, *names):
        for name in names:
            self.front()
            self.xdo("key", name)

    def key_then(self, name, what, pred):
        """A key, then the frame that shows what it did."""
        since = len(self.states)
        self.key(name)
        return self.wait(what, pred, since)


def mouse_at(x, y):
    return lambda s: s["mouse"][:2] == [x, y]


def idle_with(n):
    return lambda s: turn_idle(s) and laid(s) == n


def lay_by_numbers(g, keys, already=0):
    for n, k in enumerate(keys, already):
        g.wait("the turn ready for card %d" % n, idle_with(n))
        g.key_then(k, "card %d laid by key %s" % (n, k), lambda s, n=n: laid(s) == n + 1)


def commit(g):
    rounds = sum(g.last()["match"])
    g.wait("the row full and idle", idle_with(5))
    # The set button takes the focus as it starts to take the click.
    g.wait("the focus on the set button", lambda s: idle_with(5)(s) and s["mouse"][:2] == [320, 240])
    g.key_then("Return", "the round committed", lambda s: s["phase"] == 2)
    g.wait("round %d over and the next turn" % (rounds + 1),
           lambda s: turn_idle(s) and sum(s["match"]) == rounds + 1)


def slider_to(g, s, value):
    key = "bgm" if s == 0 else "se"
    while g.last()[key] != value:
        g.wait("slider %d let go" % s, lambda st: st["grab"][s] == 0)
        before = g.last()[key]
        step = "Left" if value < before else "Right"
        want = max(0, min(100, before + (5 if step == "Right" else -5)))
        g.key_then(step, "slider %d moved to %d" % (s, want),
                   lambda st, want=want: st[key] == want and st["grab"][s] == 0)


def play_by_keys(g):
    g.wait("the title's menu live", title_live)
    # No key yet: the game has the real pointer.  The first Down shows the
    # focus on the second item and puts the game's pointer at its centre.
    g.key_then("Down", "the pointer on the options item", mouse_at(320, 352))
    g.key_then("Return", "the options panel live", lambda s: s["scene"] == 6 and s["timer"] == 16)

    # Both sliders start at 100.
    slider_to(g, 0, 80)
    g.key("Down")
    slider_to(g, 1, 90)
    g.key_then("Down", "the focus on the back button", mouse_at(320, 345))
    g.key_then("Return", "the title again, menu live", lambda s: title_live(s) and s["bgm"] == 80)

    # A new screen: the focus stands on its first item, play.
    g.key_then("Return", "the match begun", lambda s: s["scene"] != 0)
    g.wait("the first hand dealt", turn_idle)

    # Two cards by number, Backspace takes them back.
    lay_by_numbers(g, ["1", "2"])
    g.wait("idle with two cards", idle_with(2))
    g.key_then("BackSpace", "the row taken back", lambda s: s["timer"] > 0)
    g.wait("the row empty again", idle_with(0))

    # A row laid with the arrows: Home, then Return and Right.
    g.key("Home")
    for n in range(5):
        g.wait("the turn ready for card %d" % n, idle_with(n))
        g.key_then("Return", "card %d laid" % n, lambda s, n=n: laid(s) == n + 1)
        g.key("Right")
    commit(g)

    # The command menu: M opens it; the clear-records question, answered no.
    g.key_then("m", "the menu opening", lambda s: s["mode"] == 1)
    g.wait("the menu open", menu_idle(1))
    g.key("Right")
    g.key_then("Return", "the clear-records question", lambda s: s["mode"] == 3)
    g.wait("the question open", menu_idle(3))
    g.key("Down", "Right")
    g.key_then("Return", "answered no", lambda s: s["timer"] > 0 and s["mode"] == 3)
    g.wait("the menu without its question", menu_idle(1))
    totals = g.last()["total"]
    if sum(totals) != 1:
        raise Failure("one round played and no records cleared, the totals say %s" % totals)
    g.key_then("BackSpace", "the menu closing", lambda s: s["timer"] > 0)
    g.wait("the menu closed", turn_idle)

    lay_by_numbers(g, ["3", "4", "5", "6", "7"])
    commit(g)

    g.key_then("m", "the menu opening", lambda s: s["mode"] == 1)
    g.wait("the menu open", menu_idle(1))
    g.key_then("Return", "the return-to-title question", lambda s: s["mode"] == 2)
    g.wait("the question open", menu_idle(2))
    g.key("Down")
    g.key_then("Return", "the way to the title", lambda s: s["timer"] > 100)
    g.wait("the title", lambda s: s["scene"] == 0)
    g.wait("the title's menu live", title_live)
    g.key("End")
    g.wait("the pointer on the quit item", mouse_at(320, 416))
    g.key("Return")
    try:
        g.proc.wait(timeout=WAIT)
    except subprocess.TimeoutExpired:
        raise Failure("still running %.0f s after the quit item" % WAIT)
    g.poll()
    if g.proc.returncode != 0:
        raise Failure("exit status %d after the quit item" % g.proc.returncode)


# ---------------------------------------------------------------------------
# Pictures
# ---------------------------------------------------------------------------

def pixel(picture, x, y):
    """The RGB of a pixel of a picture as tools/shots.py reads them."""
    rows = picture[2]
    return tuple(rows[y][3 * x:3 * x + 3])


def check_outline(a, work, scale, renderer):
    """The window at this scale shows the outline; the game's own screenshot does not."""
    name = "outline-%s-%d" % (renderer, scale)
    root = os.path.join(work, "root-" + name)
    os.makedirs(root)
    shutil.copyfile(a.data, os.path.join(root, "data.bin"))
    open(os.path.join(root, "velmora.cfg"), "w").close()
    shot = os.path.join(work, name + ".png")
    g = KeyGame(a.velmora, root, work, name, scale,
                ["--renderer", renderer, "--screenshot", "240:" + shot])
    try:
        g.find_window()
        g.wait("the title's menu live", title_live)
        g.key_then("Down", "the pointer on the options item", mouse_at(320, 352))
        g.wait("frame 240 drawn", lambda s: s["f"] >= 241)
        if not os.path.exists(shot):
            raise Failure("no --screenshot of frame 240")
        grab = os.path.join(work, name + ".ppm")
        subprocess.run([a.xtool, "grab", g.window, grab], check=True, timeout=WAIT)
        picture = shots.ppm_read(grab)
        if picture[:2] != (640 * scale, 480 * scale):
            raise Failure("%s: the window is %d x %d" % (name, picture[0], picture[1]))
        for x, y in ITEM1_RING:
            for dx in range(scale):
                got = pixel(picture, x * scale + dx, y * scale + dx)
                if got != OUTLINE:
                    raise Failure("%s: the window shows %s at %d, %d, not the outline"
                                  % (name, got, x * scale + dx, y * scale + dx))
        screenshot = shots.png_read(shot)
        for x, y in ITEM1_RING:
            if pixel(screenshot, x, y) == OUTLINE:
                raise Failure("%s: the --screenshot shows the outline at %d, %d" % (name, x, y))

        # On the options the sliders show no hover: moving the focus from one
        # to the other leaves the game's picture as it was, and the window
        # must show the outline moved all the same.
        g.key_then("Return", "the options panel live", lambda s: s["scene"] == 6 and s["timer"] == 16)
        g.key_then("Down", "the pointer on the effects slider", mouse_at(473, 275))
        since = len(g.states)
        g.wait("a few frames more", lambda s: True, since + 10)
        subprocess.run([a.xtool, "grab", g.window, grab], check=True, timeout=WAIT)
        picture = shots.ppm_read(grab)
        for (x, y), want in (((372, 246), True), ((372, 196), False)):
            shown = pixel(picture, x * scale, y * scale) == OUTLINE
            if shown != want:
                raise Failure("%s: the outline %s at %d, %d after the focus moved to the effects slider"
                              % (name, "missing" if want else "still", x, y))
        g.key("Escape")
        g.proc.wait(timeout=WAIT)
    finally:
        if g.proc.poll() is None:
            g.proc.kill()
            g.proc.wait()


def run(a, work):
    root = os.path.join(work, "root")
    os.makedirs(root)
    shutil.copyfile(a.data, os.path.join(root, "data.bin"))
    open(os.path.join(root, "velmora.cfg"), "w").close()
    g = KeyGame(a.velmora, root, work, "play", 1)
    try:
        g.find_window()
        # The keys go to the window with the keyboard focus; the pointer is
        # left where it is for the whole game.
        g.xdo("windowfocus", "--sync", g.window)
        play_by_keys(g)
    finally:
        if g.proc.poll() is None:
            g.proc.kill()
            g.proc.wait()
    frames = len(g.states)

    # The demo recorded while playing by keys replays identically.
    root2 = os.path.join(work, "replay-root")
    os.makedirs(root2)
    shutil.copyfile(a.data, os.path.join(root2, "data.bin"))
    replay_trace = os.path.join(work, "replay.jsonl")
    r = subprocess.run([a.velmora, "--headless", "--root", root2, "--replay", g.demo_path,
                        "--frames", str(frames + 120), "--trace", replay_trace],
                       capture_output=True, text=True, timeout=300)
    if r.returncode != 0:
        raise Failure("the replay exited with %d: %s" % (r.returncode, r.stderr.strip()))
    fullgame.compare_traces(fullgame.read_lines(g.trace_path), fullgame.read_lines(replay_trace))
    with open(os.path.join(root, "user.dat"), "rb") as fa, open(os.path.join(root2, "user.dat"), "rb") as fb:
        if fa.read() != fb.read():
            raise Failure("the replay wrote another user.dat")

    if not a.xtool:
        print("ok: %d frames played by keys, replay identical; no xtool (X11's headers) for the "
              "window's pictures" % frames)
        return
    for renderer in ("software", "gl"):
        for scale in (1, 2):
            check_outline(a, work, scale, renderer)
    print("ok: %d frames played by keys, replay identical; the outline in the window at scale 1 "
          "and 2, both renderers" % frames)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--velmora", required=True)
    ap.add_argument("--data", required=True)
    ap.add_argument("--xtool", default="")
    a = ap.parse_args()
    why = fullgame.skip_reason()
    if why:
        print("skipped: " + why)
        return 77
    work = tempfile.mkdtemp(prefix="velmora-keysgame.")
    try:
        run(a, work)
    except Failure as e:
        print("FAIL: %s" % e)
        for name in sorted(os.listdir(work)):
            if name.endswith(".err"):
                sys.stdout.write(open(os.path.join(work, name)).read())
        print("(the run's files are kept in %s)" % work)
        return 1
    shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
