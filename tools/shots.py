#!/usr/bin/env python3
"""Makes the screenshot gallery: docs/images/*.png and docs/screenshots.md.

    shots.py [--build DIR] [--out DIR] [--doc FILE] [--check] [--no-window]

Every picture is a headless --screenshot of a seeded demo run
(tools/gallery/*.dem).  The frame of each is found in the run's trace by
what the game is doing (the phase, the timer, the menu), so the pictures
show what their names say even if the game's timing moves; the frames found
are written into docs/screenshots.md with the command that makes each one.
One more picture is read off a real window under the X server that DISPLAY
names (tools/shots.sh starts Xvfb when there is none), replaying the same
demo as a headless one, and compared with it pixel for pixel.

--check finds every frame and takes every headless picture into a scratch
folder, and fails if a demo no longer reaches what its picture is to show;
nothing in docs/ is written then.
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
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
GALLERY = os.path.join(HERE, "gallery")


def laid(s):
    return sum(1 for v in s["rows"][0] if v)


def burst(s):
    return max(s["counts"]) > 10


# A user.dat of earlier play for the records pictures: music and effects at
# 100, 12 rounds won, 9 lost, 3 drawn, and 5 flushes, 3 straights, 1 full
# house, 1 four of a kind, no straight flush (the demo's full house makes 2).
RECORDS_USERDAT = struct.pack("<bb3h5h", 100, 100, 12, 9, 3, 5, 3, 1, 1, 0)

# (picture, demo, user.dat, what the frame is, the test on the state after
#  the frame, frames after the first that passes, what a viewer sees)
SHOTS = [
    ("title.png", "title-menu", None, "menu live, pointer on play",
     lambda s: s["scene"] == 0 and s["timer"] == 52, 10,
     "The title picture with its three-item menu live; the play item, under the "
     "pointer, is lit and the other two are dimmed."),
    ("options.png", "options-40-70", None, "options live at 40 and 70, pointer on back",
     lambda s: s["scene"] == 6 and s["timer"] == 16 and s["bgm"] == 40 and s["se"] == 70
     and s["hover"][1] == 7, 5,
     "The options panel over the dimmed title: music at 40, effects at 70 (knobs "
     "and readouts agree), the back button lit under the pointer."),
    ("three-cards.png", "three-rounds", None, "phase 1, three cards laid, idle",
     lambda s: s["phase"] == 1 and s["mode"] == 0 and s["timer"] == 0 and laid(s) == 3, 20,
     "The first hand dealt; three cards chosen carry their numbered markers, rocking; "
     "no set button yet (the row is not full)."),
    ("commit.png", "three-rounds", None, "phase 1, commit, t = 90",
     lambda s: s["phase"] == 1 and s["timer"] == 90, 0,
     "The commit, six frames into its sixteen: the ten chosen cards travel from the hands "
     "to the rows, turning over on the way; the markers and the set button fade out."),
    ("combo-banner.png", "full-house", None, "phase 3, t = 56",
     lambda s: s["phase"] == 3 and s["timer"] == 56, 0,
     "The player's full house: its banner rises from the bottom edge to its place between "
     "the rows, half-way there; both rows are face up."),
    ("burst.png", "three-rounds", None, "phase 4, a win by suit, r = 18",
     lambda s: s["phase"] == 4 and burst(s) and (s["timer"] - 1) % 24 == 18, 0,
     "A column won by the suit cycle: the burst grows over the beaten card and fades; "
     "cards beaten earlier lie face down."),
    ("result.png", "three-rounds", None, "phase 5, t = 40",
     lambda s: s["phase"] == 5 and s["timer"] == 40, 0,
     "The round's result plate, opaque in the middle of the table over the rows as "
     "they fade out."),
    ("records.png", "records-menu", RECORDS_USERDAT, "menu idle, pointer on clear records",
     lambda s: s["mode"] == 1 and s["timer"] == 0 and s["hover"][1] == 2
     and s["total"] == [13, 9, 3] and s["combo"] == [5, 3, 2, 1, 0], 10,
     "The command menu over the shaded table: the all-time totals 13 won, 9 lost, 3 drawn "
     "(the round just won with the full house counted in), the combo list from straight "
     "flush down to flush with 0, 1, 2, 3, 5, this match's 1 to 0 on the plates under the "
     "shade, and the clear-records button lit under the pointer."),
    ("return-to-title.png", "return-to-title", RECORDS_USERDAT, "leaving, t = 112",
     lambda s: s["mode"] == 2 and s["timer"] == 112, 0,
     "Return to the title, yes: the menu with its yes and no answers and the table under "
     "the leaving fade at half opacity (alpha 128 of 255), on its way to black."),
    ("match.png", "three-rounds", None, "round 3, phase 4, a two takes a joker",
     lambda s: s["match"] == [1, 1, 0] and s["phase"] == 4 and max(s["counts"]) == 15
     and (s["timer"] - 1) % 24 == 20, 0,
     "The table in play in the third round: one win and one loss so far on the results "
     "plates, both rows face up with the cards beaten so far face down, and a burst over "
     "the player's joker, just taken by the computer's two."),
]

# The picture read off the real window, and the headless one it must match.
WINDOW_SHOT = ("window-records.png", "records.png")


# ---------------------------------------------------------------------------
# PNG in and out (the standard library has neither)
# ---------------------------------------------------------------------------

def png_read(path):
    """(width, height, rows of RGB bytes) of an 8-bit RGB or RGBA PNG."""
    with open(path, "rb") as fh:
        data = fh.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("%s is no PNG" % path)
    pos, idat, w = 8, b"", 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise ValueError("%s: only 8-bit RGB or RGBA, not interlaced" % path)
            bpp = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw, stride, prev, rows = zlib.decompress(idat), w * bpp, bytearray(w * bpp), []
    for y in range(h):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
        rows.append(bytes(line) if bpp == 3 else bytes(v for i, v in enumerate(line) if i % 4 != 3))
    return w, h, rows


def png_write(path, w, h, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(
            ">I", zlib.crc32(kind + body) & 0xffffffff)
    raw = b"".join(b"\x00" + r for r in rows)
    with open(path, "wb") as fh:
        fh.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
                 + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def ppm_read(path):
    with open(path, "rb") as fh:
        data = fh.read()
    # Three numbers after the magic, then one whitespace byte, then the pixels
    # (which may begin with bytes that look like whitespace).
    parts, pos = [], 2
    while len(parts) < 3:
        while data[pos:pos + 1].isspace():
            pos += 1
        end = pos
        while data[end:end + 1].isdigit():
            end += 1
        parts.append(int(data[pos:end]))
        pos = end
    if data[:2] != b"P6" or parts[2] != 255:
        raise ValueError("%s is no 8-bit P6 picture" % path)
    w, h, px = parts[0], parts[1], data[pos + 1:]
    return w, h, [px[y * w * 3:(y + 1) * w * 3] for y in range(h)]


def differences(a, b):
    """(pixels that differ, the largest difference of one channel)."""
    n, worst = 0, 0
    for ra, rb in zip(a[2], b[2]):
        if ra == rb:
            continue
        for x in range(0, len(ra), 3):
            d = max(abs(ra[x + k] - rb[x + k]) for k in range(3))
            if d:
                n += 1
                worst = max(worst, d)
    return n, worst


# ---------------------------------------------------------------------------
# Runs
# ---------------------------------------------------------------------------

def make_root(tmp, name, data, userdat):
    root = os.path.join(tmp, "root-" + name)
    os.makedirs(root, exist_ok=True)
    shutil.copyfile(data, os.path.join(root, "data.bin"))
    if userdat:
        with open(os.path.join(root, "user.dat"), "wb") as fh:
            fh.write(userdat)
    return root


def trace_states(path):
    out = {}
    with open(path) as fh:
        for line in fh:
            s = json.loads(line)
            if s["k"] == "frame":
                s.pop("q", None)
                out[s["f"]] = s
    return out


def demo_end(demo):
    """The frame of a demo's last line: its runs stop there."""
    last = 0
    with open(os.path.join(GALLERY, demo + ".dem")) as fh:
        for line in fh:
            word = line.split("#")[0].split()
            if word and word[0].isdigit():
                last = int(word[0])
    return last


def find_frames(velmora, data, tmp):
    """The frame of every shot, from one traced run of each demo."""
    found, runs = {}, {}
    for pic, demo, userdat, what, pred, after, _ in SHOTS:
        key = (demo, userdat)
        if key not in runs:
            root = make_root(tmp, demo, data, userdat)
            trace = os.path.join(tmp, demo + ".jsonl")
            subprocess.run([velmora, "--headless", "--root", root, "--replay",
                            os.path.join(GALLERY, demo + ".dem"), "--frames", str(demo_end(demo)),
                            "--trace", trace],
                           check=True, stdout=subprocess.DEVNULL)
            runs[key] = trace_states(trace)
        states = runs[key]
        hits = [f for f in sorted(states) if pred(states[f])]
        if not hits:
            raise SystemExit("shots: %s: demo %s never reaches %s" % (pic, demo, what))
        f = hits[0] + after
        if f not in states:
            raise SystemExit("shots: %s: demo %s ends before frame %d" % (pic, demo, f))
        found[pic] = f
    return found


def headless_shots(velmora, data, tmp, frames, out):
    for demo, userdat in sorted({(d, u) for _, d, u, *_ in SHOTS}, key=lambda k: k[0]):
        root = make_root(tmp, "shot-" + demo, data, userdat)
        args = [velmora, "--headless", "--root", root, "--replay", os.path.join(GALLERY, demo + ".dem")]
        last = 0
        for pic, d, u, *_ in SHOTS:
            if (d, u) == (demo, userdat):
                args += ["--screenshot", "%d:%s" % (frames[pic], os.path.join(out, pic))]
                last = max(last, frames[pic])
        subprocess.run(args + ["--frames", str(last)], check=True, stdout=subprocess.DEVNULL)
    for pic, *_ in SHOTS:
        with open(os.path.join(out, pic), "rb") as fh:
            head = fh.read(24)
        w, h = struct.unpack(">II", head[16:24]) if head[12:16] == b"IHDR" else (0, 0)
        if (w, h) != (640, 480):
            raise SystemExit("shots: %s is %d x %d" % (pic, w, h))


def window_shot(velmora, xtool, data, tmp, frames, out):
    """The records frame read off a real window; returns (differing pixels, worst)."""
    pic, twin = WINDOW_SHOT
    demo, userdat = next((d, u) for p, d, u, *_ in SHOTS if p == twin)
    frame = frames[twin]
    root = make_root(tmp, "window", data, userdat)
    run = os.path.join(tmp, "run")
    os.makedirs(run, mode=0o700, exist_ok=True)
    trace, grab = os.path.join(tmp, "window.jsonl"), os.path.join(tmp, "window.ppm")
    env = dict(os.environ, XDG_RUNTIME_DIR=run)
    # At scale 1, so the window holds the picture pixel for pixel (the
    # window would otherwise take the largest whole scale the screen holds).
    game = subprocess.Popen([velmora, "--root", root, "--replay", os.path.join(GALLERY, demo + ".dem"),
                             "--trace", trace, "--scale", "1"], env=env, stdout=subprocess.DEVNULL)
    try:
        win = subprocess.run(["xdotool", "search", "--sync", "--all", "--pid", str(game.pid),
                              "--name", "^Velmora$"], capture_output=True, text=True,
                             timeout=30).stdout.split()[0]
        # The demo ends with the menu open and the pointer still: from the
        # shot's frame on, every frame shows the same picture.
        deadline = time.time() + 60
        while time.time() < deadline:
            # A running trace is written as FILE.partial, renamed at the end.
            running = trace + ".partial"
            if os.path.exists(running) and os.path.getsize(running) > 0 and \
                    last_frame(running) > frame + 30:
                break
            time.sleep(0.1)
        else:
            raise SystemExit("shots: the window run does not reach frame %d" % frame)
        subprocess.run([xtool, "grab", win, grab], check=True)
        subprocess.run([xtool, "close", win], check=True)
        game.wait(timeout=30)
    finally:
        if game.poll() is None:
            game.kill()
            game.wait()
    w, h, rows = ppm_read(grab)
    png_write(os.path.join(out, pic), w, h, rows)
    return differences(png_read(os.path.join(out, pic)), png_read(os.path.join(out, twin)))


def last_frame(trace):
    with open(trace, "rb") as fh:
        fh.seek(max(0, os.path.getsize(trace) - 65536))
        tail = fh.read().split(b"\n")[:-1]
    for line in reversed(tail):
        try:
            return json.loads(line).get("f", 0)
        except ValueError:
            continue
    return 0


# ---------------------------------------------------------------------------
# The page
# ---------------------------------------------------------------------------

def write_doc(path, frames, window):
    lines = [
        "# Screenshots",
        "",
        "Made by `tools/shots.sh` (which runs `tools/shots.py` under Xvfb when there is",
        "no display) from the demo files in `tools/gallery/`; `tools/gallery/make_demos.py`",
        "writes those by playing each step headless and clicking on the first frame the",
        "game takes the click. Every picture but the last is a headless frame, drawn by",
        "the software renderer (so the same picture on every machine):",
        "",
        "```",
        "build/velmora --headless --root ROOT --replay tools/gallery/DEMO.dem \\",
        "    --frames N --screenshot N:docs/images/PICTURE.png",
        "```",
        "",
        "where ROOT is a scratch folder holding a copy of `build/data.bin` and, for the",
        "two pictures of the records, the `user.dat` of earlier play that `tools/shots.py`",
        "writes (12 rounds won, 9 lost, 3 drawn; 5 flushes, 3 straights, 1 full house,",
        "1 four of a kind). Each N was found in a traced run of the demo from the state",
        "given in brackets (a few frames after the first that shows it where a hover or a",
        "swing has to settle); it is the same on every run, since the demos carry their",
        "seeds. `tools/shots.sh` remakes every picture and this page; the test",
        "`fullgame_gallery_frames` (`tools/shots.py --check`) fails when a demo no longer",
        "reaches the state its picture is to show.",
        "",
    ]
    for pic, demo, userdat, what, _, _, seen in SHOTS:
        lines += [
            "## %s" % pic,
            "",
            "![%s](images/%s)" % (pic, pic),
            "",
            "`build/velmora --headless --root ROOT --replay tools/gallery/%s.dem --frames %d "
            "--screenshot %d:docs/images/%s`%s (%s)" % (
                demo, frames[pic], frames[pic], pic,
                " with the records' user.dat" if userdat else "", what),
            "",
            seen,
            "",
        ]
    pic, twin = WINDOW_SHOT
    demo = next(d for p, d, *_ in SHOTS if p == twin)
    lines += [
        "## %s" % pic,
        "",
        "![%s](images/%s)" % (pic, pic),
        "",
        "The same frame as `%s`, read off a real window under Xvfb: `build/velmora --root ROOT "
        "--replay tools/gallery/%s.dem --scale 1` with the records' user.dat (drawn by "
        "whichever renderer `--renderer auto` picks there: software where there is no GPU), "
        "the window's contents "
        "read with `build/tests/velmora_xtool grab` once the window's trace is 30 frames past "
        "frame %d (from that frame on the menu stands open and the pointer still, so every "
        "later frame is the same picture), then the window closed." % (twin, demo, frames[twin]),
        "",
    ]
    if window is not None:
        n, worst = window
        lines += [
            "It is the same picture as `%s`, which `tools/shots.sh` takes in the same run: %s." % (
                twin, "every pixel is the same" if n == 0 else
                "%d pixels differ, by at most %d in one channel" % (n, worst)),
            "",
        ]
    with open(path, "w") as fh:
        fh.write("\n".join(lines))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--build", default=os.path.join(SOURCE, "build"))
    ap.add_argument("--out", default=os.path.join(SOURCE, "docs", "images"))
    ap.add_argument("--doc", default=os.path.join(SOURCE, "docs", "screenshots.md"))
    ap.add_argument("--check", action="store_true", help="find the frames and take the pictures "
                    "into a scratch folder; write nothing in docs/")
    ap.add_argument("--no-window", action="store_true", help="leave out the window picture")
    a = ap.parse_args()
    velmora = os.path.join(a.build, "velmora")
    data = os.path.join(a.build, "data.bin")
    xtool = next((p for p in (os.path.join(a.build, "tests", "velmora_xtool"),
                              os.path.join(a.build, "velmora_xtool")) if os.path.exists(p)),
                 "velmora_xtool (built with the tests)")
    with tempfile.TemporaryDirectory() as tmp:
        frames = find_frames(velmora, data, tmp)
        out = os.path.join(tmp, "pictures") if a.check else a.out
        os.makedirs(out, exist_ok=True)
        headless_shots(velmora, data, tmp, frames, out)
        for pic, *_ in SHOTS:
            print("%-20s frame %d" % (pic, frames[pic]))
        if a.check:
            print("shots: every frame found, every picture taken")
            return
        window = None
        if not a.no_window:
            if not os.environ.get("DISPLAY"):
                raise SystemExit("shots: no DISPLAY for the window picture (tools/shots.sh "
                                 "starts Xvfb; or give --no-window)")
            if not os.path.exists(xtool):
                raise SystemExit("shots: %s is missing" % xtool)
            window = window_shot(velmora, xtool, data, tmp, frames, out)
            print("%-20s %d pixels differ from %s, by at most %d" % (
                WINDOW_SHOT[0], window[0], WINDOW_SHOT[1], window[1]))
        write_doc(a.doc, frames, window)


if __name__ == "__main__":
    main()
