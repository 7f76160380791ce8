#!/usr/bin/env python3
"""Figures of the window backend, of start-up and of memory, under Xvfb.

    window_perf.py [--build DIR] [--out DIR] [--display :N] [what ...]

what: cpu      CPU time per frame (median, 99th percentile), frame pacing
               jitter and the process's CPU share at 60 fps, for a still
               title menu, a still hand waiting for a card, and a table that
               keeps animating (rounds back to back; the deals among them
               reported on their own)
      startup  exec to the window's MapNotify, exec to the first presented
               frame, and peak resident memory in a match with music; the
               same start-up and memory figures for two peers from Debian
               (aisleriot's sol and ace-of-penguins' solitaire), which this
               script installs if they are missing
      (default: both)

The game runs as it ships: no trace, its own pacing, music and effects on
(SDL's dummy audio driver when the machine has no sound card).  The frames
are clocked by tools/perf/frameclock.c, preloaded into the game; the CPU
share is also read from /proc/PID/stat.  A private Xvfb server is started
unless --display is given.  Results go to OUT/window_perf.json and a
summary to standard output.
"""
import argparse
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
GEN = os.path.join(HERE, "gen_demo.py")
FRAME_NS = 1e9 / 60
CLK_TCK = os.sysconf("SC_CLK_TCK")


def log(*a):
    print(*a, file=sys.stderr, flush=True)


# ---------------------------------------------------------------------------
# Helpers built from source, the X server, the game's folders
# ---------------------------------------------------------------------------

def build_tools(out):
    tools = os.path.join(out, "tools")
    os.makedirs(tools, exist_ok=True)
    so = os.path.join(tools, "frameclock.so")
    mw = os.path.join(tools, "mapwait")
    subprocess.run(["cc", "-O2", "-Wall", "-Wextra", "-shared", "-fPIC", "-o", so,
                    os.path.join(HERE, "frameclock.c"), "-ldl"], check=True)
    subprocess.run(["cc", "-O2", "-Wall", "-Wextra", "-o", mw,
                    os.path.join(HERE, "mapwait.c"), "-lX11"], check=True)
    return so, mw


class Xvfb:
    """A private X server; the display number is the first free one."""

    def __init__(self, screen="1280x1024"):
        r, w = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(w), "-screen", "0", screen + "x24", "-nolisten", "tcp", "-noreset"],
            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        with os.fdopen(r) as f:
            num = f.readline().strip()
        if not num:
            raise SystemExit(os.path.basename(sys.argv[0]) + ": Xvfb did not start")
        self.display = ":" + num
        self.pid = self.proc.pid

    def stop(self):
        self.proc.terminate()
        self.proc.wait()


def game_folders(out, build):
    root = os.path.join(out, "root")
    run = os.path.join(out, "run")
    os.makedirs(root, exist_ok=True)
    os.makedirs(run, mode=0o700, exist_ok=True)
    os.chmod(run, 0o700)
    link = os.path.join(root, "data.bin")
    if os.path.lexists(link):
        os.remove(link)
    os.symlink(os.path.join(os.path.abspath(build), "data.bin"), link)
    # Every run starts from the default settings (both volumes 100).
    ud = os.path.join(root, "user.dat")
    if os.path.exists(ud):
        os.remove(ud)
    return root, run


def make_demo(out, scenario, frames, seed=1):
    path = os.path.join(out, "%s-%d.dem" % (scenario, frames))
    subprocess.run([sys.executable, GEN, "--scenario", scenario, "--frames", str(frames),
                    "--seed", str(seed), "-o", path], check=True)
    return path


def stat_cpu_ns(path):
    """utime + stime from a /proc stat file, in ns."""
    with open(path) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) * 1e9 / CLK_TCK


def proc_cpu_ns(pid):
    return stat_cpu_ns("/proc/%d/stat" % pid)


def thread_group(pid, tid, comm):
    """The part of the program a thread belongs to, by its name."""
    if tid == pid:
        return "main"
    if comm.startswith("llvmpipe"):
        return "renderer (llvmpipe)"
    if comm.startswith("SDLAudio"):
        return "audio callback"
    return "other (synth loader, OpenMP, X, hotplug)"


def threads_cpu_ns(pid):
    """CPU of every thread, summed by thread_group."""
    out = {}
    for tid in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/comm" % (pid, tid)) as f:
                comm = f.read().strip()
            c = stat_cpu_ns("/proc/%d/task/%s/stat" % (pid, tid))
        except (OSError, IndexError):
            continue
        g = thread_group(pid, int(tid), comm)
        out[g] = out.get(g, 0) + c
    return out


# ---------------------------------------------------------------------------
# CPU per frame, pacing and CPU share
# ---------------------------------------------------------------------------

def run_clocked(args, env, clock_file, sample_every=0.5):
    """Runs the game with the frame clock; samples /proc/PID/stat meanwhile.
    Returns [(monotonic ns, process CPU ns)]."""
    p = subprocess.Popen(args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    samples = []
    while p.poll() is None:
        try:
            c = proc_cpu_ns(p.pid)
            samples.append((time.monotonic_ns(), c, threads_cpu_ns(p.pid)))
        except (OSError, IndexError):
            pass
        time.sleep(sample_every)
    err = p.stderr.read().decode(errors="replace")
    if p.returncode != 0:
        raise SystemExit("window_perf: %s failed (%d): %s" % (args[0], p.returncode, err))
    return samples


def read_clock(path):
    ticks, swaps = {}, []
    with open(path) as f:
        for line in f:
            w = line.split()
            if w[0] == "t":
                ticks[int(w[1])] = (int(w[2]), int(w[3]), int(w[4]))
            elif w[0] == "s":
                swaps.append((int(w[2]), int(w[3]), int(w[4]), int(w[5])))
    return ticks, swaps


def pct(values, p):
    s = sorted(values)
    if not s:
        return float("nan")
    k = (len(s) - 1) * p / 100.0
    lo = int(k)
    hi = min(lo + 1, len(s) - 1)
    return s[lo] + (s[hi] - s[lo]) * (k - lo)


def frame_figures(ticks, frames, swaps, samples):
    """Figures over the given frame numbers (frame n: ticks n to n + 1)."""
    frames = [n for n in frames if n in ticks and n + 1 in ticks]
    cpu = [(ticks[n + 1][1] - ticks[n][1]) / 1e6 for n in frames]
    main = [(ticks[n + 1][2] - ticks[n][2]) / 1e6 for n in frames]
    iv = [(ticks[n + 1][0] - ticks[n][0]) / 1e6 for n in frames]
    wall = sum(iv)
    fig = {
        "frames": len(frames),
        "cpu_ms_median": statistics.median(cpu),
        "cpu_ms_p99": pct(cpu, 99),
        "cpu_ms_mean": statistics.fmean(cpu),
        "main_thread_ms_median": statistics.median(main),
        "main_thread_ms_p99": pct(main, 99),
        "cpu_share_pct": 100.0 * sum(cpu) / wall,
        "interval_ms_mean": statistics.fmean(iv),
        "interval_ms_sd": statistics.pstdev(iv),
        "interval_ms_min": min(iv),
        "interval_ms_max": max(iv),
        "interval_dev_ms_p99": pct([abs(v - FRAME_NS / 1e6) for v in iv], 99),
        "intervals_off_by_1ms": sum(1 for v in iv if abs(v - FRAME_NS / 1e6) > 1.0),
    }
    # Presented pictures within the frames' time span.
    t0, t1 = ticks[frames[0]][0], ticks[frames[-1] + 1][0]
    shown = [s for s in swaps if t0 <= s[0] <= t1]
    fig["presented"] = len(shown)
    # Pacing of the presented pictures: the clock just before each swap, a
    # fixed few steps after the wait for the frame time.  Only swaps of
    # consecutive frames count (a still picture between two is not shown).
    siv = [(b[3] - a[3]) / 1e6 for a, b in zip(shown, shown[1:])]
    siv = [v for v in siv if v < 1.5 * FRAME_NS / 1e6]
    if len(siv) > 2:
        fig["present_intervals"] = len(siv)
        fig["present_interval_ms_sd"] = statistics.pstdev(siv)
        fig["present_interval_dev_ms_p99"] = pct([abs(v - FRAME_NS / 1e6) for v in siv], 99)
        fig["present_intervals_off_by_1ms"] = sum(1 for v in siv if abs(v - FRAME_NS / 1e6) > 1.0)
        fig["swap_ms_median"] = statistics.median([(s[0] - s[3]) / 1e6 for s in shown])
    # The same share from /proc/PID/stat, over the samples within the span
    # (only meaningful for a span of consecutive frames).
    inside = [s for s in samples if t0 <= s[0] <= t1]
    if len(inside) >= 2:
        a, b = inside[0], inside[-1]
        fig["proc_stat_share_pct"] = 100.0 * (b[1] - a[1]) / (b[0] - a[0])
        # Threads that ended within the span are missing from its end; the
        # groups are the threads alive at both ends.
        fig["share_by_threads_pct"] = {
            g: 100.0 * (b[2][g] - a[2].get(g, 0)) / (b[0] - a[0]) for g in b[2]}
    return fig


def phases_by_frame(build, root, demo, frames):
    """(scene, phase) of every frame, from a headless run of the same demo:
    the run is deterministic, so the window run goes through the same
    frames."""
    with tempfile.NamedTemporaryFile(suffix=".jsonl") as t:
        subprocess.run([os.path.join(build, "velmora"), "--headless", "--root", root,
                        "--replay", demo, "--frames", str(frames), "--trace", t.name],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        out = {}
        with open(t.name) as f:
            for line in f:
                o = json.loads(line)
                if o.get("k") == "frame":
                    out[o["f"]] = (o["scene"], o["phase"])
        return out


def cpu_figures(build, out, so, display, lp_threads=None):
    root, run = game_folders(out, build)
    env = dict(os.environ, DISPLAY=display, XDG_RUNTIME_DIR=run, LD_PRELOAD=so)
    if lp_threads is not None:
        env["LP_NUM_THREADS"] = str(lp_threads)
    results = {}
    # Each case: demo, frames run, the frames measured.
    cases = [
        ("still_title", "title", 3300, range(301, 3301)),
        ("still_hand", "hand", 3400, range(401, 3401)),
        ("animating_rounds", "rounds", 16000, range(401, 16000)),
    ]
    for name, scenario, frames, measured in cases:
        demo = make_demo(out, scenario, frames)
        clock = os.path.join(out, "%s.clock" % name)
        env["VELMORA_FRAMECLOCK"] = clock
        log("window_perf: %s (%d frames, %.0f s)" % (name, frames, frames / 60))
        samples = run_clocked([os.path.join(build, "velmora"), "--root", root, "--replay", demo,
                               "--frames", str(frames)], env, clock)
        ticks, swaps = read_clock(clock)
        if len(ticks) != frames:
            log("window_perf: %s: %d frame ticks for %d frames" % (name, len(ticks), frames))
        results[name] = frame_figures(ticks, list(measured), swaps, samples)
        if scenario == "rounds":
            ph = phases_by_frame(build, root, demo, frames)
            deal = [n for n in measured if ph.get(n) == (3, 0)]
            f = frame_figures(ticks, deal, swaps, [])
            # The deal frames are not consecutive: the share is their CPU
            # over their own frame times; the intervals are theirs alone.
            for k in ("presented", "present_intervals", "present_interval_ms_sd",
                      "present_interval_dev_ms_p99", "present_intervals_off_by_1ms",
                      "swap_ms_median"):
                f.pop(k, None)
            results["animating_deal"] = f
    return results


# ---------------------------------------------------------------------------
# Start-up and memory, with the peers
# ---------------------------------------------------------------------------

PEERS = [
    # (name, Debian package, command)
    ("aisleriot sol", "aisleriot", ["sol"]),
    ("ace-of-penguins solitaire", "ace-of-penguins", ["ace-solitaire"]),
]


def ensure_peers():
    missing = [pkg for _, pkg, cmd in PEERS if not shutil.which(cmd[0]) and
               not os.path.exists(os.path.join("/usr/games", cmd[0]))]
    if not missing:
        return
    log("window_perf: installing %s" % " ".join(missing))
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    cmd = sudo + ["apt-get", "install", "-y", "--no-install-recommends"] + missing
    if subprocess.run(cmd, env=env, stdout=subprocess.DEVNULL).returncode != 0:
        subprocess.run(sudo + ["apt-get", "update"], env=env, stdout=subprocess.DEVNULL)
        subprocess.run(cmd, env=env, check=True, stdout=subprocess.DEVNULL)


def which(cmd):
    return shutil.which(cmd) or os.path.join("/usr/games", cmd)


def mapwait(mw, env, argv, hold):
    r = subprocess.run([mw, "-t", str(hold), "--"] + argv, env=env, capture_output=True,
                       text=True)
    if r.returncode != 0:
        raise SystemExit("window_perf: %s: %s" % (argv[0], r.stderr.strip()))
    w = r.stdout.split()
    return {w[i]: float(w[i + 1]) for i in range(0, len(w) - 1, 2)}


def startup_figures(build, out, so, mw, display, runs=7, hold=30):
    ensure_peers()
    root, run = game_folders(out, build)
    home = os.path.join(out, "home")
    os.makedirs(home, exist_ok=True)
    env = dict(os.environ, DISPLAY=display, XDG_RUNTIME_DIR=run, HOME=home,
               XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_DATA_HOME=os.path.join(home, ".local/share"),
               GSETTINGS_BACKEND="memory", NO_AT_BRIDGE="1")
    # A match with music: random play from the title's play item on.
    demo = make_demo(out, "random", 60 * (hold + 30))
    velmora = [os.path.join(build, "velmora"), "--root", root, "--replay", demo]
    programs = [("velmora", velmora)] + [(n, [which(c[0])] + c[1:]) for n, _, c in PEERS]
    res = {}
    for name, argv in programs:
        log("window_perf: start-up of %s (%d runs)" % (name, runs))
        mapwait(mw, env, argv, 1)      # warm the file cache
        maps, hwms = [], []
        for i in range(runs):
            # Only the last run holds long enough for the memory figure.
            m = mapwait(mw, env, argv, hold if i == runs - 1 else 1)
            maps.append(m["map_ms"])
            if i == runs - 1:
                hwms.append(m["hwm_kb"])
        res[name] = {"map_ms_median": statistics.median(maps), "map_ms_min": min(maps),
                     "map_ms_max": max(maps), "peak_rss_mb": hwms[-1] / 1024.0,
                     "hold_s": hold}
    # Exec to the first presented picture: the game with the frame clock.
    firsts = []
    for _ in range(runs):
        clock = os.path.join(out, "startup.clock")
        m = mapwait(mw, env, ["env", "LD_PRELOAD=" + so, "VELMORA_FRAMECLOCK=" + clock] + velmora,
                    1)
        _, swaps = read_clock(clock)
        firsts.append((swaps[0][0] - m["exec_ns"]) / 1e6)
    res["velmora"]["first_present_ms_median"] = statistics.median(firsts)
    base = res["velmora"]
    for name, _, _ in PEERS:
        res[name]["map_ratio_to_velmora"] = res[name]["map_ms_median"] / base["map_ms_median"]
        res[name]["rss_ratio_to_velmora"] = res[name]["peak_rss_mb"] / base["peak_rss_mb"]
    return res


# ---------------------------------------------------------------------------

def summary(r):
    lines = []
    for name, f in r.get("cpu", {}).items():
        proc = f.get("proc_stat_share_pct")
        lines.append(
            "%-17s %5d frames: CPU/frame median %.3f ms, p99 %.3f ms (main thread %.3f, %.3f); "
            "share %.1f %% (/proc/PID/stat %s); interval sd %.3f ms, p99 off %.3f ms, "
            "%d off by >1 ms; presented %s" % (
                name, f["frames"], f["cpu_ms_median"], f["cpu_ms_p99"],
                f["main_thread_ms_median"], f["main_thread_ms_p99"], f["cpu_share_pct"],
                "-" if proc is None else "%.1f %%" % proc, f["interval_ms_sd"],
                f["interval_dev_ms_p99"], f["intervals_off_by_1ms"], f.get("presented", "-")))
        if "share_by_threads_pct" in f:
            lines.append("%-17s share by threads: %s" % ("", ", ".join(
                "%s %.1f %%" % kv for kv in sorted(f["share_by_threads_pct"].items()))))
        if "present_intervals" in f:
            lines.append("%-17s presented pictures: %d consecutive intervals, sd %.3f ms, p99 off "
                         "%.3f ms, %d off by >1 ms; swap median %.3f ms" % (
                             "", f["present_intervals"], f["present_interval_ms_sd"],
                             f["present_interval_dev_ms_p99"], f["present_intervals_off_by_1ms"],
                             f["swap_ms_median"]))
    for name, f in r.get("startup", {}).items():
        line = "%-26s MapNotify median %.1f ms (%.1f..%.1f), peak RSS %.1f MB" % (
            name, f["map_ms_median"], f["map_ms_min"], f["map_ms_max"], f["peak_rss_mb"])
        if "first_present_ms_median" in f:
            line += ", first picture presented %.1f ms" % f["first_present_ms_median"]
        if "map_ratio_to_velmora" in f:
            line += "; x%.2f the start-up, x%.2f the memory of velmora" % (
                f["map_ratio_to_velmora"], f["rss_ratio_to_velmora"])
        lines.append(line)
    return "\n".join(lines)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--build", default=os.path.join(HERE, "..", "..", "build"))
    ap.add_argument("--out")
    ap.add_argument("--display")
    ap.add_argument("--lp-threads", type=int, help="LP_NUM_THREADS for the cpu runs")
    ap.add_argument("what", nargs="*", default=["cpu", "startup"])
    a = ap.parse_args()
    build = os.path.abspath(a.build)
    out = os.path.abspath(a.out or os.path.join(build, "perf"))
    os.makedirs(out, exist_ok=True)
    so, mw = build_tools(out)
    x = None
    display = a.display
    if not display:
        x = Xvfb()
        display = x.display
    try:
        results = {"build": build, "display": display}
        if "cpu" in a.what:
            results["cpu"] = cpu_figures(build, out, so, display, a.lp_threads)
        if "startup" in a.what:
            results["startup"] = startup_figures(build, out, so, mw, display)
    finally:
        if x:
            x.stop()
    with open(os.path.join(out, "window_perf.json"), "w") as f:
        json.dump(results, f, indent=1)
    print(summary(results))


if __name__ == "__main__":
    main()
