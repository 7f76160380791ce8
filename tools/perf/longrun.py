#!/usr/bin/env python3
"""The long windowed run: random play at 60 frames per second, memory flat.

    longrun.py --build DIR [--minutes 10] [--every 5] [--slack-mb 4] [--out DIR]

Plays a demo of random play from gen_demo.py in a real window for at least
the given minutes (the game's own pacing, music and effects on), and samples
the game's resident memory every few seconds from /proc.  Passes when the
run ends normally and the largest sample after the first minute lies within
--slack-mb of the sample at the first minute: nothing grows once the game
has loaded what it uses.  Writes the curve to OUT/longrun.csv and a summary
line to standard output.

Needs an X server: without DISPLAY it is skipped (exit 77).  When Xvfb is
installed the run gets a private server of its own, so that no other window
takes its focus (the game freezes while it is not active).
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SKIP = 77


def status_kb(pid, key):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith(key + ":"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def start_xvfb():
    r, w = os.pipe()
    proc = subprocess.Popen(
        ["Xvfb", "-displayfd", str(w), "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"],
        pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(w)
    with os.fdopen(r) as f:
        num = f.readline().strip()
    if not num:
        proc.kill()
        proc.wait()
        return None, None
    return proc, ":" + num


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--build", required=True)
    ap.add_argument("--minutes", type=float, default=10.0)
    ap.add_argument("--every", type=float, default=5.0, help="seconds between samples")
    ap.add_argument("--slack-mb", type=float, default=4.0)
    ap.add_argument("--seed", type=int, default=11)
    ap.add_argument("--out", help="folder of longrun.csv (default BUILD/longrun)")
    a = ap.parse_args()

    if not os.environ.get("DISPLAY"):
        print("skipped: DISPLAY is not set (the project's test command runs this under xvfb-run)")
        return SKIP
    build = os.path.abspath(a.build)
    game = os.path.join(build, "velmora")
    pack = os.path.join(build, "data.bin")
    if not os.path.exists(game) or not os.path.exists(pack):
        print("FAIL: %s or %s is missing" % (game, pack))
        return 1

    work = tempfile.mkdtemp(prefix="velmora-longrun.")
    xvfb = None
    game_proc = None
    try:
        display = os.environ["DISPLAY"]
        if shutil.which("Xvfb"):
            xvfb, own = start_xvfb()
            if own:
                display = own
        root = os.path.join(work, "root")
        run = os.path.join(work, "run")
        os.makedirs(root)
        os.makedirs(run, mode=0o700)
        os.symlink(pack, os.path.join(root, "data.bin"))

        frames = int(a.minutes * 3600) + 300      # the last five seconds spare
        demo = os.path.join(work, "random.dem")
        subprocess.run([sys.executable, os.path.join(HERE, "gen_demo.py"), "--scenario", "random",
                        "--frames", str(frames), "--seed", str(a.seed), "-o", demo], check=True)

        env = dict(os.environ, DISPLAY=display, XDG_RUNTIME_DIR=run)
        err = open(os.path.join(work, "game.err"), "w+")
        start = time.monotonic()
        game_proc = subprocess.Popen([game, "--root", root, "--replay", demo, "--frames", str(frames)],
                                     env=env, stdout=subprocess.DEVNULL, stderr=err)
        curve = []                     # (seconds, VmRSS kB)
        hwm = 0
        next_at = start
        while game_proc.poll() is None:
            now = time.monotonic()
            if now >= next_at:
                rss = status_kb(game_proc.pid, "VmRSS")
                if rss:
                    curve.append((now - start, rss))
                hwm = status_kb(game_proc.pid, "VmHWM") or 0
                next_at += a.every
            time.sleep(0.2)
        elapsed = time.monotonic() - start
        code = game_proc.returncode
        game_proc = None
        err.seek(0)
        errors = err.read().strip()
    finally:
        if game_proc is not None:
            game_proc.terminate()
            game_proc.wait()
        if xvfb is not None:
            xvfb.terminate()
            xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)

    out = a.out or os.path.join(build, "longrun")
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "longrun.csv"), "w") as f:
        f.write("seconds,rss_kb\n")
        for t, r in curve:
            f.write("%.1f,%d\n" % (t, r))

    if code != 0:
        print("FAIL: the game ended with status %d after %.0f s\n%s" % (code, elapsed, errors))
        return 1
    after = [(t, r) for t, r in curve if t >= 60.0]
    if elapsed < a.minutes * 60 or len(after) < 2:
        print("FAIL: the run lasted %.0f s with %d samples after the first minute"
              % (elapsed, len(after)))
        return 1
    at1 = after[0][1]
    top = max(r for _, r in after)
    low = min(r for _, r in after)

    def at(sec):
        return next((r for t, r in curve if t >= sec), curve[-1][1]) / 1024

    summary = ("%d frames in %.1f s (%.2f fps); RSS at 10 s %.1f MB, at minute 1 %.1f MB, "
               "after it min %.1f MB, max %.1f MB (+%.2f MB), at minute 5 %.1f MB, last %.1f MB; "
               "peak (VmHWM) %.1f MB; %d samples every %g s in %s"
               % (frames, elapsed, frames / elapsed, at(10), at1 / 1024, low / 1024, top / 1024,
                  (top - at1) / 1024, at(300), curve[-1][1] / 1024, hwm / 1024, len(curve),
                  a.every, os.path.join(out, "longrun.csv")))
    if top - at1 > a.slack_mb * 1024:
        print("FAIL: resident memory grows after the first minute: " + summary)
        return 1
    print("ok: " + summary)
    return 0


if __name__ == "__main__":
    sys.exit(main())
