#!/usr/bin/env python3
"""A whole game in the real window, played with X events as a new user would.

    fullgame.py --velmora EXE --data DATA_BIN

Starts the game in a window (under the X server DISPLAY names; the project's
test command runs ctest under xvfb-run) with a fresh root folder holding only
a copy of data.bin, and drives it with xdotool: the title, the options with
both sliders dragged, play, rounds with a take-back, the command menu opened
with the right button and the wheel, clear records, one more round, return
to the title, and quit through the title's third item.  Every step waits on
what the game's own trace shows, never on a fixed time, so a slow machine
only makes the run longer.

Afterwards: the exit status is 0; user.dat holds the volumes set and the
records; the recorded demo, replayed headless, gives the same trace frame
for frame and the same user.dat; and the records in user.dat are the ones
the last menu drew on the screen.  Exit 0 pass, 1 fail, 77 skipped.
"""
import argparse
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

TITLE_PLAY, TITLE_OPTIONS, TITLE_QUIT = (320, 285), (320, 350), (320, 412)
OPTIONS_BACK = (320, 345)
MUSIC_Y, EFFECTS_Y = 225, 275
SET_BUTTON = (320, 240)
MENU_RETURN, MENU_CLEAR, MENU_CLOSE = (200, 406), (320, 406), (440, 406)
YES_RETURN, YES_CLEAR = (170, 450), (290, 450)
OFF_TABLE = (600, 330)
MUSIC, EFFECTS = 40, 70          # the volumes the player sets

WAIT = 60.0                      # seconds for any one thing to happen


def hand_card(i):
    return (128 + 64 * i, 416)


def slider_x(value):
    return 273 + 2 * value


class Failure(Exception):
    pass


# ---------------------------------------------------------------------------
# The running game, seen through its trace
# ---------------------------------------------------------------------------

class Game:
    """The game in a window at a whole scale, its trace, demo and messages
    named after the run in work, with a window lock of the run's own."""

    def __init__(self, velmora, root, work, name="window", scale=1, extra=()):
        self.trace_path = os.path.join(work, name + ".jsonl")
        self.demo_path = os.path.join(work, name + ".dem")
        self.err_path = os.path.join(work, name + ".err")
        env = dict(os.environ, XDG_RUNTIME_DIR=os.path.join(work, "run-" + name))
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
        with open(self.err_path, "w") as err:
            self.proc = subprocess.Popen(
                [velmora, "--root", root, "--scale", str(scale), "--record", self.demo_path,
                 "--trace", self.trace_path] + list(extra),
                env=env, stdout=subprocess.DEVNULL, stderr=err)
        self.states = []        # the state after every frame so far
        self.pending = b""
        self.fh = None
        self.window = None

    def find_window(self):
        try:
            out = subprocess.run(["xdotool", "search", "--sync", "--all", "--pid", str(self.proc.pid),
                                  "--name", "^Velmora$"], capture_output=True, text=True,
                                 timeout=WAIT).stdout.split()
        except subprocess.TimeoutExpired:
            out = []
        if not out:
            raise Failure("no window titled Velmora appeared")
        self.window = out[0]

    def poll(self):
        if self.fh is None:
            # A running game writes its trace as FILE.partial.
            partial = self.trace_path + ".partial"
            if not os.path.exists(partial):
                return
            self.fh = open(partial, "rb")
        data = self.pending + self.fh.read()
        lines = data.split(b"\n")
        self.pending = lines.pop()
        for line in lines:
            s = state_of(line)
            if s["k"] == "frame":
                self.states.append(s)

    def last(self):
        return self.states[-1] if self.states else None

    def wait(self, what, pred, since=None):
        """Waits for a frame whose state holds; since = the first index looked at."""
        i = len(self.states) - 1 if since is None else since
        i = max(i, 0)
        deadline = time.time() + WAIT
        seen, moved = len(self.states), time.time()
        while True:
            self.poll()
            while i < len(self.states):
                if pred(self.states[i]):
                    return self.states[i]
                i += 1
            if len(self.states) != seen:
                seen, moved = len(self.states), time.time()
            elif time.time() - moved > 2.0:
                # The game stands still while its window is not the active
                # one: some other window came over it.  Bring it back.
                self.front()
                subprocess.run(["xdotool", "windowfocus", self.window], timeout=WAIT)
                moved = time.time()
            if self.proc.poll() is not None:
                raise Failure("the game ended (status %s) while waiting for %s"
                              % (self.proc.returncode, what))
            if time.time() > deadline:
                raise Failure("%.0f s without %s; last frame: %s" % (WAIT, what, summary(self.last())))
            time.sleep(0.01)

    # Input, as X events to the window.

    def xdo(self, *args):
        subprocess.run(["xdotool"] + [str(a) for a in args], check=True, timeout=WAIT)

    def front(self):
        self.xdo("windowraise", self.window)

    def move(self, pos):
        # Another program's window over ours would take the events.
        self.front()
        self.xdo("mousemove", "--window", self.window, *pos)
        self.wait("the pointer at %s" % (pos,), lambda s: s["mouse"][:2] == list(pos))

    def click(self, pos, button=1):
        self.move(pos)
        self.xdo("click", button)

    def wheel(self, forward):
        self.xdo("click", 4 if forward else 5)

    def drag_slider(self, s, y, value):
        """Takes the knob of slider s at 100 and drags it to value."""
        key = "bgm" if s == 0 else "se"
        self.move((slider_x(100), y))
        self.xdo("mousedown", 1)
        self.wait("slider %d grabbed" % s, lambda st: st["grab"][s] == 1)
        start = slider_x(100)
        for k in range(1, 5):
            x = start + (slider_x(value) - start) * k // 4
            self.move((x, y))
            self.wait("slider %d following to %d" % (s, x),
                      lambda st, x=x: st[key] == (x - 273) // 2)
        self.xdo("mouseup", 1)
        st = self.wait("slider %d let go" % s, lambda st: st["grab"][s] == 0)
        if st[key] != value:
            raise Failure("slider %d let go at %d, not %d" % (s, st[key], value))


def state_of(line):
    """A trace line without its quads, which are most of it."""
    if isinstance(line, bytes):
        line = line.decode()
    a = line.find(',"q":[')
    if a >= 0:
        b = line.find('],"drop":', a)
        line = line[:a] + line[b + 1:]
    return json.loads(line)


def summary(s):
    if s is None:
        return "none yet"
    return ("frame %d scene %d timer %d phase %d mode %d rows %s match %s total %s mouse %s"
            % (s["f"], s["scene"], s["timer"], s["phase"], s["mode"], s["rows"], s["match"],
               s["total"], s["mouse"]))


def title_live(s):
    return s["scene"] == 0 and s["timer"] >= 52


def turn_idle(s):
    return s["scene"] == 3 and s["phase"] == 1 and s["mode"] == 0 and s["timer"] <= 0 \
        and all(s["hands"][0])


def menu_idle(mode):
    return lambda s: s["scene"] == 3 and s["phase"] == 1 and s["mode"] == mode and s["timer"] <= 0


def laid(s):
    return sum(1 for v in s["rows"][0] if v)


# ---------------------------------------------------------------------------
# The game, step by step
# ---------------------------------------------------------------------------

def lay(g, cards, already=0):
    for n, i in enumerate(cards, already):
        g.wait("the turn ready for card %d" % n, lambda s, n=n: turn_idle(s) and laid(s) == n)
        g.click(hand_card(i))
        g.wait("card %d laid" % n, lambda s, n=n: laid(s) == n + 1)


def play_round(g, cards):
    rounds = sum(g.last()["match"])
    lay(g, cards)
    g.wait("the row full and idle", lambda s: turn_idle(s) and laid(s) == 5)
    g.click(SET_BUTTON)
    g.wait("the round committed", lambda s: s["phase"] == 2)
    g.move(OFF_TABLE)
    g.wait("round %d over and the next turn" % (rounds + 1),
           lambda s: turn_idle(s) and sum(s["match"]) == rounds + 1)


def play_game(g):
    g.wait("the title's menu live", title_live)

    g.click(TITLE_OPTIONS)
    g.wait("the options panel live", lambda s: s["scene"] == 6 and s["timer"] == 16)
    g.drag_slider(0, MUSIC_Y, MUSIC)
    g.drag_slider(1, EFFECTS_Y, EFFECTS)
    g.click(OPTIONS_BACK)
    g.wait("the title again, menu live", lambda s: title_live(s) and s["bgm"] == MUSIC)

    g.click(TITLE_PLAY)
    g.wait("the first hand dealt", turn_idle)

    # Round 1 with a take-back: two cards, the right button takes both back.
    lay(g, [0, 1])
    g.wait("idle with two cards", lambda s: turn_idle(s) and laid(s) == 2)
    g.click(OFF_TABLE, button=3)
    g.wait("the row taken back", lambda s: turn_idle(s) and laid(s) == 0)
    play_round(g, [2, 3, 4, 5, 6])
    play_round(g, [6, 5, 4, 3, 2])
    play_round(g, [0, 2, 4, 6, 1])
    if sum(g.last()["total"]) != 3:
        raise Failure("three rounds played, the totals say %s" % g.last()["total"])

    # The command menu: the right button opens it, the wheel back closes it,
    # the wheel forward opens it again.
    g.click(OFF_TABLE, button=3)
    g.wait("the menu open", menu_idle(1))
    g.wheel(forward=False)
    g.wait("the menu closed", turn_idle)
    g.wheel(forward=True)
    g.wait("the menu open again", menu_idle(1))

    g.click(MENU_CLEAR)
    g.wait("the clear-records question", menu_idle(3))
    g.click(YES_CLEAR)
    g.wait("the records cleared", lambda s: menu_idle(3)(s) and s["total"] == [0, 0, 0]
           and s["combo"] == [0] * 5)
    g.click(MENU_CLOSE)
    g.wait("the menu closed", turn_idle)

    play_round(g, [0, 1, 2, 3, 4])

    g.click(OFF_TABLE, button=3)
    g.wait("the menu open", menu_idle(1))
    g.click(MENU_RETURN)
    g.wait("the return-to-title question", menu_idle(2))
    g.click(YES_RETURN)
    g.wait("the title", lambda s: s["scene"] == 0)
    g.wait("the title's menu live", title_live)
    g.click(TITLE_QUIT)
    try:
        g.proc.wait(timeout=WAIT)
    except subprocess.TimeoutExpired:
        raise Failure("still running %.0f s after the quit item" % WAIT)
    g.poll()
    if g.proc.returncode != 0:
        raise Failure("exit status %d after the quit item" % g.proc.returncode)


# ---------------------------------------------------------------------------
# What the run left
# ---------------------------------------------------------------------------

def read_lines(path):
    with open(path) as fh:
        return fh.read().splitlines()


def shown_number(quads, x0, y):
    """The number DrawNumber drew in the three cells from (x0, y), or None."""
    digits = {}
    for q in quads:
        d, s = q["d"], q["s"]
        if d[1] == y and d[2:] == [20, 36] and s[1] == 476 and x0 <= d[0] < x0 + 60 \
                and (d[0] - x0) % 20 == 0:
            digits[int(d[0] - x0) // 20] = int(s[0] - 210) // 20
    if not digits:
        return None
    return int("".join(str(digits[k]) for k in sorted(digits)))


def check_records(lines, userdat):
    """The records of user.dat against the last menu the trace shows on the screen."""
    bgm, se, *rest = struct.unpack("<bb3h5h", userdat)
    total, combo = rest[:3], rest[3:]
    if (bgm, se) != (MUSIC, EFFECTS):
        raise Failure("user.dat holds volumes %d and %d, not %d and %d" % (bgm, se, MUSIC, EFFECTS))
    # The last frame in which the menu stood open, idle, before the return.
    menu = None
    for line in lines:
        s = state_of(line)
        if s["k"] == "frame" and s["scene"] == 3 and s["mode"] in (1, 2) and s["timer"] == 0:
            menu = line
    if menu is not None:
        menu = json.loads(menu)
    if menu is None:
        raise Failure("no frame of the trace shows the menu idle")
    shown_total = [shown_number(menu["q"], 162 + 128 * i, 80) for i in range(3)]
    shown_combo = [shown_number(menu["q"], 418, 140 + 50 * k) for k in range(5)][::-1]
    if shown_total != list(total) or shown_combo != list(combo):
        raise Failure("frame %d showed totals %s and combos %s, user.dat holds %s and %s"
                      % (menu["f"], shown_total, shown_combo, list(total), list(combo)))
    # Cleared, then one round: the totals hold exactly that round.
    if sum(total) != 1:
        raise Failure("user.dat totals %s: not the one round played after clearing" % list(total))
    return total, combo


def compare_traces(window_lines, replay_lines):
    for a, b in zip(window_lines, replay_lines):
        if a != b:
            sa, sb = json.loads(a), json.loads(b)
            keys = sorted(k for k in set(sa) | set(sb) if sa.get(k) != sb.get(k))
            raise Failure("the replay differs from the window run at %s %s in %s"
                          % (sa["k"], sa.get("f", ""), ", ".join(keys)))
    if len(window_lines) != len(replay_lines):
        raise Failure("the window run traced %d lines, its replay %d"
                      % (len(window_lines), len(replay_lines)))


def run(a, work):
    root = os.path.join(work, "root")
    os.makedirs(root)
    shutil.copyfile(a.data, os.path.join(root, "data.bin"))
    # Not the first start, which would show the rules page before the title.
    open(os.path.join(root, "velmora.cfg"), "w").close()
    g = Game(a.velmora, root, work)
    try:
        g.find_window()
        play_game(g)
    finally:
        if g.proc.poll() is None:
            g.proc.kill()
            g.proc.wait()
    frames = len(g.states)

    dat = os.path.join(root, "user.dat")
    if not os.path.exists(dat) or os.path.getsize(dat) != 18:
        raise Failure("user.dat is missing or not 18 bytes")
    with open(dat, "rb") as fh:
        userdat = fh.read()
    demo = read_lines(g.demo_path)
    if any(l.split()[1:2] in (["key"], ["close"]) for l in demo if not l.startswith("#") and l):
        raise Failure("the recorded demo holds a key or close event; the run ended by the quit item")

    # The recorded demo replayed headless: the same run, frame for frame.
    root2 = os.path.join(work, "replay-root")
    os.makedirs(root2)
    shutil.copyfile(a.data, os.path.join(root2, "data.bin"))
    replay_trace = os.path.join(work, "replay.jsonl")
    r = subprocess.run([a.velmora, "--headless", "--root", root2, "--replay", g.demo_path,
                        "--frames", str(frames + 120), "--trace", replay_trace],
                       capture_output=True, text=True, timeout=300)
    if r.returncode != 0:
        raise Failure("the replay exited with %d: %s" % (r.returncode, r.stderr.strip()))
    window_lines, replay_lines = read_lines(g.trace_path), read_lines(replay_trace)
    compare_traces(window_lines, replay_lines)
    with open(os.path.join(root2, "user.dat"), "rb") as fh:
        if fh.read() != userdat:
            raise Failure("the replay wrote another user.dat")

    total, combo = check_records(replay_lines, userdat)
    seed = demo[1].split()[1] if len(demo) > 1 else "?"
    print("ok: %d frames (seed %s), volumes %d/%d, totals %s, combos %s, replay identical"
          % (frames, seed, MUSIC, EFFECTS, list(total), list(combo)))


def skip_reason():
    """Why the real window cannot be played here, or None."""
    if not os.environ.get("DISPLAY"):
        return "DISPLAY is not set (the project's test command runs this under xvfb-run)"
    if not shutil.which("xdotool"):
        return "xdotool is not installed (tools/setup.sh installs it)"
    if subprocess.run(["xdotool", "getdisplaygeometry"], capture_output=True).returncode != 0:
        return "cannot reach the X server %s" % os.environ["DISPLAY"]
    return None


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--velmora", required=True)
    ap.add_argument("--data", required=True)
    a = ap.parse_args()
    why = skip_reason()
    if why:
        print("skipped: " + why)
        return 77
    work = tempfile.mkdtemp(prefix="velmora-fullgame.")
    try:
        run(a, work)
    except Failure as e:
        print("FAIL: %s" % e)
        err = os.path.join(work, "window.err")
        if os.path.exists(err):
            sys.stdout.write(open(err).read())
        print("(the run's files are kept in %s)" % work)
        return 1
    shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
