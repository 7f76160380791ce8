#!/usr/bin/env python3
"""Two builds of the game measured side by side, with Aisleriot as the peer.

    versus.py --a BUILD_A [--b BUILD_B | --b-commit COMMIT] [--runs 5] [--out DIR]
              [--scale N | --fullscreen] [--screen WxH] [--core N] [what ...]

One command takes every figure below for build A (usually this tree) and
build B (an older commit built in its own folder: --b-commit, 98d3871 by
default, is exported with git archive and built RelWithDebInfo under
/tmp/velmora-COMMIT the first time), interleaved run by run
(A B A B ...), five runs each unless --runs says otherwise, under a private
Xvfb and a private pulseaudio server with a null sink, so that the music is
synthesised as it is for a player with a sound card.  Both builds' windows
are at the same scale, --scale (1: 640 x 480), where A with no size kept
would take the largest whole scale that fits the screen; or, with
--fullscreen, both fill the X server's screen (--screen, 1280x1024 unless
given; e.g. 3840x2160: a 2880 x 2160 picture between bars, scale 4.5).
Every windowed run
uses the soundfont given by --soundfont (TimGM6mb) unless it says otherwise.

what: animating  rounds played back to back (gen_demo.py --scenario rounds):
                 the CPU share of the game and of the X server over the same
                 span (/proc/PID/stat deltas; the game's threads apart), the
                 pacing of the presented pictures (the p99 of |interval -
                 16.667 ms| per run), the frames that came late (more than
                 1.5 frame times after the one before, over the whole run:
                 the opening, the title, the fade into the match and the
                 rounds), the time from the play click to the match's first
                 frame (101 frames, 1.68 s when none is late) and the
                 game's peak resident memory (VmHWM) in that match
      still      the title menu, untouched, music volume 50 (user.dat), A and
                 B, and A again at music volume 0 (the title music still
                 plays then, but is moved on in time, not rendered): the
                 game's CPU share and its audio thread's (the synthesiser
                 and the mixer); the synthesiser is A's share at 50 less
                 that at 0
      startup    exec to the first title frame presented (the frame clock's
                 first present), exec to the window mapped, and Aisleriot's
                 exec to its window mapped (mapwait)
      headless   --timedemo --draw-all on one core (taskset), the software
                 renderer and the GL one (llvmpipe), on a demo of random play
                 and tests/demos/first-round.dem; B's plain --timedemo
      probe      tools/perf/glprobe.c: asking for the GL renderer in a
                 short-lived child against asking in the process
      memory     the peak resident memory of the same match with
                 --soundfont-large (FluidR3_GM), and Aisleriot's peak and
                 CPU share over its opening deal
      (default: all of them, in this order; about 15 minutes)

Each part writes OUT/PART.json as it goes; OUT/summary.md (the goals, the
medians, met or not) is written at the end from whatever parts are there,
and --summary makes it again from them without running anything.  Both
programs' peers are installed from Debian when missing (aisleriot), as are
the soundfonts (timgm6mb-soundfont, fluid-soundfont-gm): tools for this
benchmark, not things the game needs.
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import time

import window_perf
from window_perf import Xvfb, log, pct

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
GEN = os.path.join(HERE, "gen_demo.py")
FRAME_MS = 1000.0 / 60
CLK_TCK = os.sysconf("SC_CLK_TCK")
PARTS = ["animating", "still", "startup", "headless", "probe", "memory"]
SOUNDFONTS = {"timgm6mb-soundfont": "/usr/share/sounds/sf2/TimGM6mb.sf2",
              "fluid-soundfont-gm": "/usr/share/sounds/sf2/FluidR3_GM.sf2"}

# Frames run and measured (frame n lies between the frame clock's ticks n
# and n + 1).  The match starts at frame 154 and its first deal takes 151.
ROUNDS_FRAMES, ROUNDS_FROM = 1500, 301
LARGE_FRAMES = 1200             # the runs with the large soundfont: memory only
TITLE_FRAMES, TITLE_FROM = 900, 301
PLAY_FRAME, MATCH_FRAME = 53, 154   # the play click, the match's first frame
PEER_HOLD_S = 12


def median(v):
    return statistics.median(v) if v else float("nan")


def apt_install(pkgs):
    log("versus: installing %s" % " ".join(pkgs))
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    cmd = sudo + ["apt-get", "install", "-y", "--no-install-recommends"] + pkgs
    if subprocess.run(cmd, env=env, stdout=subprocess.DEVNULL).returncode != 0:
        subprocess.run(sudo + ["apt-get", "update"], env=env, stdout=subprocess.DEVNULL)
        subprocess.run(cmd, env=env, check=True, stdout=subprocess.DEVNULL)


def sol_path():
    return shutil.which("sol") or "/usr/games/sol"


def ensure_packages():
    missing = [p for p, f in SOUNDFONTS.items() if not os.path.exists(f)]
    if not os.path.exists(sol_path()):
        missing.append("aisleriot")
    for tool, pkg in (("Xvfb", "xvfb"), ("pulseaudio", "pulseaudio"), ("pactl", "pulseaudio-utils")):
        if not shutil.which(tool):
            missing.append(pkg)
    if missing:
        apt_install(missing)


def build_commit(commit):
    """The build folder of COMMIT, exported and built the first time."""
    sha = subprocess.run(["git", "-C", REPO, "rev-parse", "--short", commit + "^{commit}"],
                         check=True, capture_output=True, text=True).stdout.strip()
    top = os.path.join(os.environ.get("TMPDIR", "/tmp"), "velmora-" + sha)
    src, build = os.path.join(top, "src"), os.path.join(top, "build")
    if os.path.exists(os.path.join(build, "velmora")) and os.path.exists(
            os.path.join(build, "data.bin")):
        return build
    log("versus: building %s in %s" % (sha, top))
    if not os.path.exists(os.path.join(src, "CMakeLists.txt")):
        os.makedirs(src, exist_ok=True)
        archive = subprocess.Popen(["git", "-C", REPO, "archive", sha], stdout=subprocess.PIPE)
        subprocess.run(["tar", "-x", "-C", src], stdin=archive.stdout, check=True)
        if archive.wait() != 0:
            raise SystemExit("versus: git archive %s failed" % sha)
    jobs = str(min(8, os.cpu_count() or 2))
    subprocess.run(["cmake", "-S", src, "-B", build, "-DCMAKE_BUILD_TYPE=RelWithDebInfo"],
                   check=True, stdout=subprocess.DEVNULL)
    # The game and its pack; everything when a tree names its targets otherwise.
    if subprocess.run(["cmake", "--build", build, "-j", jobs, "--target", "velmora", "pack"],
                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode != 0:
        subprocess.run(["cmake", "--build", build, "-j", jobs], check=True,
                       stdout=subprocess.DEVNULL)
    return build


def build_tools(out):
    so, mw = window_perf.build_tools(out)
    probe = os.path.join(out, "tools", "glprobe")
    sdl = subprocess.run(["sdl2-config", "--cflags", "--libs"], check=True, capture_output=True,
                         text=True).stdout.split()
    subprocess.run(["cc", "-O2", "-Wall", "-Wextra", "-o", probe, os.path.join(HERE, "glprobe.c")] + sdl,
                   check=True)
    return so, mw, probe


class Pulse:
    """A private pulseaudio server with one null sink, as the sound tests
    start it: the game's SDL finds a real device and plays into nothing."""

    def __init__(self, work):
        self.run = os.path.join(work, "run")
        os.makedirs(os.path.join(self.run, "pulse"), mode=0o700, exist_ok=True)
        os.chmod(self.run, 0o700)
        sock = os.path.join(self.run, "pulse", "native")
        self.env = {"XDG_RUNTIME_DIR": self.run,
                    "PULSE_RUNTIME_PATH": os.path.join(self.run, "pulse"),
                    "PULSE_SERVER": "unix:" + sock}
        env = dict(os.environ, HOME=os.path.join(work, "home"), **self.env)
        os.makedirs(env["HOME"], exist_ok=True)
        self.log = open(os.path.join(work, "pulse.log"), "w")
        self.proc = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
             "--log-target=stderr",
             "-L", "module-native-protocol-unix socket=%s auth-anonymous=1" % sock,
             "-L", "module-null-sink sink_name=bench rate=44100 channels=2"],
            env=env, stdout=self.log, stderr=self.log)
        self.pid = self.proc.pid
        for _ in range(150):
            if subprocess.run(["pactl", "info"], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0:
                return
            time.sleep(0.1)
        raise SystemExit("versus: pulseaudio did not start (%s)" % self.log.name)

    def stop(self):
        self.proc.terminate()
        self.proc.wait()
        self.log.close()


def game_root(out, label, build):
    root = os.path.join(out, "root-" + label)
    os.makedirs(root, exist_ok=True)
    link = os.path.join(root, "data.bin")
    if os.path.lexists(link):
        os.remove(link)
    os.symlink(os.path.join(build, "data.bin"), link)
    return root


def fresh_settings(root, music=None, fullscreen=False):
    """Every run starts from the same files: an empty velmora.cfg (not the
    first start, so no rules page; "fullscreen = 1" for a fullscreen run),
    and user.dat with the music volume given (effects at 100, no records),
    or none at all (both volumes 100)."""
    with open(os.path.join(root, "velmora.cfg"), "w") as f:
        if fullscreen:
            f.write("fullscreen = 1\n")
    ud = os.path.join(root, "user.dat")
    if os.path.exists(ud):
        os.remove(ud)
    if music is not None:
        with open(ud, "wb") as f:
            f.write(bytes([music, 100]) + bytes(16))


def make_demo(out, scenario, frames, seed=1):
    path = os.path.join(out, "%s-%d.dem" % (scenario, frames))
    if not os.path.exists(path):
        subprocess.run([sys.executable, GEN, "--scenario", scenario, "--frames", str(frames),
                        "--seed", str(seed), "-o", path], check=True)
    return path


# ---------------------------------------------------------------------------
# /proc and the frame clock
# ---------------------------------------------------------------------------

def cpu_ns(pid):
    """utime + stime of a process (every thread), in ns."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) * 1e9 / CLK_TCK


def status_kb(pid, key):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith(key + ":"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def thread_group(pid, tid, comm):
    """The part of the game a thread belongs to, by its name."""
    if tid == pid:
        return "main"
    if comm.startswith("SDLAudio"):
        return "audio"          # the mixer and the music synthesiser
    if comm.startswith("llvmpipe"):
        return "llvmpipe"
    return "other"


def threads_ns(pid):
    """The CPU of the game's threads, summed by thread_group."""
    out = {}
    for tid in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/comm" % (pid, tid)) as f:
                comm = f.read().strip()
            with open("/proc/%d/task/%s/stat" % (pid, tid)) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except (OSError, IndexError):
            continue
        g = "thread_" + thread_group(pid, int(tid), comm)
        out[g] = out.get(g, 0) + (int(fields[11]) + int(fields[12])) * 1e9 / CLK_TCK
    return out


def run_sampled(argv, env, others, every=0.2):
    """Runs the game to its end, sampling the CPU of it and of the other
    processes named ({name: pid}) meanwhile.  Returns the samples
    [(monotonic ns, {name: cpu ns})] and the game's last VmHWM in kB."""
    p = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    samples, hwm = [], None
    while p.poll() is None:
        try:
            now = time.monotonic_ns()
            c = {"game": cpu_ns(p.pid)}
            for name, pid in others.items():
                c[name] = cpu_ns(pid)
            c.update(threads_ns(p.pid))
            samples.append((now, c))
            h = status_kb(p.pid, "VmHWM")
            if h:
                hwm = h
        except (OSError, IndexError, ValueError):
            pass
        time.sleep(every)
    err = p.stderr.read().decode(errors="replace")
    if p.returncode != 0:
        raise SystemExit("versus: %s failed (%d): %s" % (argv[0], p.returncode, err))
    return samples, hwm


def read_clock(path):
    ticks, presents = {}, []
    with open(path) as f:
        for line in f:
            w = line.split()
            if w[0] == "t":
                ticks[int(w[1])] = (int(w[2]), int(w[3]))
            elif w[0] == "s":
                # after, process CPU, thread CPU, before
                presents.append((int(w[2]), int(w[3]), int(w[4]), int(w[5])))
    return ticks, presents


def span_figures(clock, first, samples):
    """The CPU shares over frames first..last (the last tick but one), by
    the frame clock and by /proc, and the presented pictures' pacing."""
    ticks, presents = read_clock(clock)
    last = max(ticks) - 1
    t0, t1 = ticks[first][0], ticks[last + 1][0]
    fig = {"frames": last - first + 1,
           "game_clock_share_pct": 100.0 * (ticks[last + 1][1] - ticks[first][1]) / (t1 - t0)}
    inside = [s for s in samples if t0 <= s[0] <= t1]
    if len(inside) >= 2:
        a, b = inside[0], inside[-1]
        # A thread that ended within the span is missing from its end.
        for name in b[1]:
            fig[name + "_share_pct"] = 100.0 * (b[1][name] - a[1].get(name, 0)) / (b[0] - a[0])
        fig["proc_span_s"] = (b[0] - a[0]) / 1e9
    shown = [p for p in presents if t0 <= p[3] <= t1]
    fig["presented"] = len(shown)
    # Frames late over the whole run (from the second, the first waits for
    # the window), and the play click to the match's first frame.
    late = [n for n in sorted(ticks)[1:] if n - 1 in ticks and
            (ticks[n][0] - ticks[n - 1][0]) / 1e6 > 1.5 * FRAME_MS]
    fig["late_frames_all"] = len(late)
    if PLAY_FRAME in ticks and MATCH_FRAME in ticks:
        fig["play_to_match_s"] = (ticks[MATCH_FRAME][0] - ticks[PLAY_FRAME][0]) / 1e9
    # Intervals between the starts of two presents of consecutive frames
    # (a longer gap is a still picture between them, not a late frame).
    iv = [(b[3] - a[3]) / 1e6 for a, b in zip(shown, shown[1:])]
    iv = [v for v in iv if v < 1.5 * FRAME_MS]
    if len(iv) > 2:
        dev = [abs(v - FRAME_MS) for v in iv]
        fig["present_intervals"] = len(iv)
        fig["present_dev_ms_p99"] = pct(dev, 99)
        fig["present_dev_ms_p50"] = pct(dev, 50)
        fig["present_interval_ms_sd"] = statistics.pstdev(iv)
    return fig


# ---------------------------------------------------------------------------
# The parts
# ---------------------------------------------------------------------------

class Bench:
    def __init__(self, a):
        self.args = a
        self.out = a.out
        self.builds = {"A": a.a, "B": a.b}
        self.roots = {k: game_root(self.out, k, v) for k, v in self.builds.items()}

    def velmora(self, label):
        return os.path.join(self.builds[label], "velmora")

    def game(self, label):
        """The windowed game, at the same scale for both builds (else A,
        with no size kept, takes the largest that fits the screen)."""
        if self.args.fullscreen:
            return [self.velmora(label), "--root", self.roots[label]]
        return [self.velmora(label), "--root", self.roots[label], "--scale", str(self.args.scale)]

    def env(self, soundfont=None, clock=None):
        e = dict(os.environ, DISPLAY=self.display, HOME=self.home,
                 XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                 XDG_DATA_HOME=os.path.join(self.home, ".local/share"),
                 VELMORA_SOUNDFONT=soundfont or self.args.soundfont,
                 GSETTINGS_BACKEND="memory", NO_AT_BRIDGE="1", **self.pulse.env)
        for k in ("SDL_AUDIODRIVER", "AUDIODEV", "SDL_VIDEODRIVER", "LD_PRELOAD",
                  "VELMORA_FRAMECLOCK", "LP_NUM_THREADS", "GALLIUM_DRIVER"):
            e.pop(k, None)
        if clock:
            e["LD_PRELOAD"] = self.so
            e["VELMORA_FRAMECLOCK"] = clock
        return e

    def save(self, part, data):
        with open(os.path.join(self.out, part + ".json"), "w") as f:
            json.dump(data, f, indent=1)

    def windowed(self, label, demo, frames, first, soundfont=None, music=None, tag=""):
        root = self.roots[label]
        fresh_settings(root, music, self.args.fullscreen)
        clock = os.path.join(self.out, "%s%s.clock" % (label, tag))
        if os.path.exists(clock):
            os.remove(clock)
        samples, hwm = run_sampled(
            self.game(label) + ["--replay", demo, "--frames", str(frames)],
            self.env(soundfont, clock), {"xserver": self.xpid, "pulse": self.pulse.pid})
        fig = span_figures(clock, first, samples)
        fig["hwm_mb"] = hwm / 1024.0 if hwm else None
        return fig

    def part_animating(self):
        demo = make_demo(self.out, "rounds", ROUNDS_FRAMES)
        runs = {"A": [], "B": []}
        for i in range(self.args.runs):
            for label in ("A", "B"):
                f = self.windowed(label, demo, ROUNDS_FRAMES, ROUNDS_FROM, tag="-rounds")
                f["game_x_share_pct"] = f["game_share_pct"] + f["xserver_share_pct"]
                log("versus: animating %s run %d: game %.1f %% + X %.1f %%, present p99 %.2f ms, "
                    "%d frames late, play to match %.2f s, peak %.1f MB" % (
                        label, i + 1, f["game_share_pct"], f["xserver_share_pct"],
                        f.get("present_dev_ms_p99", float("nan")), f["late_frames_all"],
                        f.get("play_to_match_s", float("nan")), f["hwm_mb"]))
                runs[label].append(f)
                self.save("animating", runs)
        return runs

    def part_still(self):
        demo = make_demo(self.out, "title", TITLE_FRAMES)
        runs = {"A50": [], "B50": [], "A0": []}
        for i in range(self.args.runs):
            for label, music in (("A", 50), ("B", 50), ("A", 0)):
                f = self.windowed(label, demo, TITLE_FRAMES, TITLE_FROM, music=music,
                                  tag="-title")
                log("versus: still title %s music %d run %d: game %.2f %% (clock %.2f %%; "
                    "main thread %.2f %%, audio thread %.2f %%), X %.2f %%" % (
                        label, music, i + 1, f["game_share_pct"], f["game_clock_share_pct"],
                        f.get("thread_main_share_pct", -1), f.get("thread_audio_share_pct", -1),
                        f["xserver_share_pct"]))
                runs["%s%d" % (label, music)].append(f)
                self.save("still", runs)
        return runs

    def mapwait(self, argv, env, hold):
        r = subprocess.run([self.mw, "-t", str(hold), "--"] + argv, env=env, capture_output=True,
                           text=True)
        if r.returncode != 0:
            raise SystemExit("versus: %s: %s" % (argv[0], r.stderr.strip()))
        w = r.stdout.split()
        return {w[i]: float(w[i + 1]) for i in range(0, len(w) - 1, 2)}

    def sol(self, hold):
        """Aisleriot from the exec to its window mapped, and its peak over
        the opening deal (untouched for the hold)."""
        m = self.mapwait([sol_path()], self.env(), hold)
        return {"map_ms": m["map_ms"], "hwm_mb": m["hwm_kb"] / 1024.0,
                "hold_share_pct": 100.0 * m["hold_cpu_ms"] / m["hold_ms"]}

    def part_memory(self):
        demo = make_demo(self.out, "rounds", ROUNDS_FRAMES)
        runs = {"A": [], "B": [], "sol": []}
        self.sol(1)     # the file cache warm
        for i in range(self.args.runs):
            for label in ("A", "B"):
                f = self.windowed(label, demo, LARGE_FRAMES, ROUNDS_FROM,
                                  soundfont=self.args.soundfont_large, tag="-large")
                log("versus: memory %s run %d, %s: peak %.1f MB" % (
                    label, i + 1, os.path.basename(self.args.soundfont_large), f["hwm_mb"]))
                runs[label].append({"hwm_mb": f["hwm_mb"], "game_share_pct": f["game_share_pct"]})
            s = self.sol(PEER_HOLD_S)
            log("versus: memory sol run %d: peak %.1f MB" % (i + 1, s["hwm_mb"]))
            runs["sol"].append(s)
            self.save("memory", runs)
        return runs

    def part_startup(self):
        runs = {"A": [], "B": [], "sol": []}
        # The game goes straight to the title, which stays up.
        demo = make_demo(self.out, "title", 600)
        for label in ("A", "B"):       # the file cache warm
            fresh_settings(self.roots[label])
            self.mapwait(self.game(label) + ["--replay", demo], self.env(), 1)
        self.sol(1)
        for i in range(self.args.runs):
            for label in ("A", "B"):
                root = self.roots[label]
                fresh_settings(root)
                clock = os.path.join(self.out, "%s-startup.clock" % label)
                if os.path.exists(clock):
                    os.remove(clock)
                m = self.mapwait(self.game(label) + ["--replay", demo], self.env(clock=clock), 2)
                ticks, presents = read_clock(clock)
                with open(clock) as fh:
                    loaded = int(fh.readline().split()[1])
                at = lambda ns: (ns - m["exec_ns"]) / 1e6
                # Where the time goes: the libraries loaded (the frame clock's
                # constructor), the set-up done (the first frame's pump), the
                # first picture presented.
                f = {"map_ms": m["map_ms"], "loaded_ms": at(loaded),
                     "first_tick_ms": at(ticks[min(ticks)][0]),
                     "first_present_ms": at(presents[0][0])}
                log("versus: start-up %s run %d: mapped %.1f ms, first picture %.1f ms" % (
                    label, i + 1, f["map_ms"], f["first_present_ms"]))
                runs[label].append(f)
            s = self.sol(1)
            log("versus: start-up sol run %d: mapped %.1f ms" % (i + 1, s["map_ms"]))
            runs["sol"].append(s)
            self.save("startup", runs)
        return runs

    def part_headless(self):
        demos = {"random": make_demo(self.out, "random", 20000, seed=7),
                 "first-round": os.path.join(REPO, "tests", "demos", "first-round.dem")}
        core = str(self.args.core)
        variants = [("A software", "A", ["--draw-all", "--renderer", "software"]),
                    ("A gl", "A", ["--draw-all", "--renderer", "gl"]),
                    ("B", "B", [])]
        # GL on llvmpipe takes 4 ms a frame on one core: the short demo only.
        skip = {("A gl", "random")}
        runs = {}
        env = dict(os.environ)
        for k in ("DISPLAY", "WAYLAND_DISPLAY", "LP_NUM_THREADS"):
            env.pop(k, None)
        for i in range(self.args.runs):
            for dname, demo in demos.items():
                for vname, label, extra in variants:
                    if (vname, dname) in skip:
                        continue
                    argv = ["taskset", "-c", core, self.velmora(label), "--timedemo", "--root",
                            self.roots[label], "--replay", demo] + extra
                    fresh_settings(self.roots[label])
                    r = subprocess.run(argv, env=env, capture_output=True, text=True)
                    if r.returncode != 0:
                        raise SystemExit("versus: %s: %s" % (" ".join(argv), r.stderr.strip()))
                    line = r.stdout.strip().splitlines()[-1]
                    fps = float(line.split()[-2])
                    log("versus: headless %s, %s run %d: %s" % (vname, dname, i + 1, line))
                    runs.setdefault("%s|%s" % (vname, dname), []).append(fps)
            self.save("headless", runs)
        return runs

    def part_probe(self):
        runs = {"child": [], "inprocess": []}
        env = self.env()
        for i in range(self.args.runs):
            for mode in ("child", "inprocess"):
                r = subprocess.run([self.probe, mode], env=env, capture_output=True, text=True,
                                   check=True)
                w = r.stdout.split()
                f = {w[k]: float(w[k + 1]) for k in range(2, 10, 2)}
                f["renderer"] = " ".join(w[11:])
                log("versus: probe %s run %d: %.1f ms, probing process peak %.1f MB, "
                    "this process %.1f -> %.1f MB" % (
                        mode, i + 1, f["wall_ms"], f["probe_hwm_kb"] / 1024,
                        f["rss_before_kb"] / 1024, f["rss_after_kb"] / 1024))
                runs[mode].append(f)
            self.save("probe", runs)
        return runs

    def run(self, parts):
        ensure_packages()
        self.so, self.mw, self.probe = build_tools(self.out)
        self.home = os.path.join(self.out, "home")
        os.makedirs(self.home, exist_ok=True)
        x = Xvfb(self.args.screen)
        self.display, self.xpid = x.display, x.pid
        self.pulse = None
        meta = {"parts": {}}
        try:
            self.pulse = Pulse(self.out)
            for p in parts:
                t = time.monotonic()
                log("versus: %s (%d runs each, interleaved)" % (p, self.args.runs))
                began = (time.strftime("%H:%M:%S", time.gmtime()), os.getloadavg()[0])
                getattr(self, "part_" + p)()
                meta["parts"][p] = {"began_utc": began[0], "load_then": began[1],
                                    "scale": "fullscreen %s" % self.args.screen if self.args.fullscreen
                                    else self.args.scale, "runs": self.args.runs,
                                    "ended_utc": time.strftime("%H:%M:%S", time.gmtime()),
                                    "load_after": os.getloadavg()[0],
                                    "seconds": round(time.monotonic() - t)}
                self.save("meta-" + p, meta["parts"][p])
                log("versus: %s took %.0f s" % (p, time.monotonic() - t))
        finally:
            if self.pulse:
                self.pulse.stop()
            x.stop()


# ---------------------------------------------------------------------------
# The summary
# ---------------------------------------------------------------------------

def load(out, part):
    try:
        with open(os.path.join(out, part + ".json")) as f:
            return json.load(f)
    except OSError:
        return None


def med(runs, key):
    return median([r[key] for r in runs if r.get(key) is not None])


def rng(runs, key, fmt="%.1f"):
    v = [r[key] for r in runs if r.get(key) is not None]
    if not v:
        return "-"
    return (fmt + " (" + fmt + ".." + fmt + ")") % (median(v), min(v), max(v))


def summary(out, a):
    """Markdown: the goals (median, met or not), then every figure with its
    range, then when the parts ran."""
    goals, rows = [], []
    anim = load(out, "animating")
    still = load(out, "still")
    mem = load(out, "memory")
    start = load(out, "startup")
    head = load(out, "headless")
    probe = load(out, "probe")
    sol_hwm = med(mem["sol"], "hwm_mb") if mem else None

    def row(what, *cells):
        rows.append("| %s | %s |" % (what, " | ".join(cells)))

    if anim:
        A, B = anim["A"], anim["B"]
        a_gx, b_gx = med(A, "game_x_share_pct"), med(B, "game_x_share_pct")
        goals.append(("Animating (rounds back to back): the game + the X server", "<= 10 % of a core",
                      "%.1f %% (game %.1f, X %.1f)" % (a_gx, med(A, "game_share_pct"),
                                                      med(A, "xserver_share_pct")), a_gx <= 10))
        goals.append(("The same against 98d3871", "<= 1/6 of B's (%.1f %%)" % (b_gx / 6),
                      "%.2f x B's %.1f %% (game %.1f, X %.1f)" % (
                          a_gx / b_gx, b_gx, med(B, "game_share_pct"), med(B, "xserver_share_pct")),
                      a_gx <= b_gx / 6))
        a_j, b_j = med(A, "present_dev_ms_p99"), med(B, "present_dev_ms_p99")
        goals.append(("Pacing while animating: p99 of \\|interval - 16.667 ms\\| of the "
                      "presented frames, median of the runs' p99", "<= B's + 0.5 ms",
                      "A %.2f ms, B %.2f ms" % (a_j, b_j), a_j <= b_j + 0.5))
        a_m = med(A, "hwm_mb")
        goals.append(("Peak resident, a match with music, TimGM6mb", "<= 60 MB",
                      "%.1f MB (B %.1f MB)" % (a_m, med(B, "hwm_mb")), a_m <= 60))
        if sol_hwm:
            goals.append(("The same against Aisleriot's peak", "<= 0.55 x (%.1f MB)" % (
                0.55 * sol_hwm), "%.2f x Aisleriot's %.1f MB" % (a_m / sol_hwm, sol_hwm),
                          a_m <= 0.55 * sol_hwm))
        for k, what in (("game_x_share_pct", "animating: game + X server, %"),
                        ("game_share_pct", "animating: game, %"),
                        ("xserver_share_pct", "animating: X server, %"),
                        ("thread_main_share_pct", "animating: game's main thread, %"),
                        ("thread_audio_share_pct", "animating: game's audio thread, %"),
                        ("thread_llvmpipe_share_pct", "animating: game's llvmpipe threads, %"),
                        ("pulse_share_pct", "animating: the pulseaudio server, %"),
                        ("present_dev_ms_p99", "animating: p99 of \\|interval - 16.667\\|, ms"),
                        ("present_dev_ms_p50", "animating: median of \\|interval - 16.667\\|, ms"),
                        ("presented", "animating: pictures presented of %d frames" % A[0]["frames"]),
                        ("late_frames_all", "the whole run: frames late (> 1.5 frame times)"),
                        ("play_to_match_s", "the play click to the match's first frame, s (1.68 on time)"),
                        ("hwm_mb", "match with music, TimGM6mb: peak resident, MB")):
            fmt = "%.0f" if k in ("presented", "late_frames_all") else "%.2f" if "ms" in k or k.endswith("_s") else "%.1f"
            row(what, rng(A, k, fmt), rng(B, k, fmt), "-")
    if still:
        hi, lo, bh = still["A50"], still.get("A0", []), still["B50"]

        def beyond(runs):
            return [r["game_share_pct"] - r.get("thread_audio_share_pct", 0) for r in runs]

        def audio(runs):
            return [r.get("thread_audio_share_pct", 0) for r in runs]

        def r3(v):
            return "%.2f (%.2f..%.2f)" % (median(v), min(v), max(v)) if v else "-"
        if lo:
            # The music plays on the title at any volume; held at 0 it is
            # moved on in time, not rendered, so the run at 0 is the game
            # without the synthesiser and the difference is the synthesiser.
            diff = [h["game_share_pct"] - l["game_share_pct"] for h, l in zip(hi, lo)]
            goals.append(("Still title: the game beyond the synthesiser (the run at music "
                          "volume 0)", "<= 0.5 % of a core", "%.2f %%" % med(lo, "game_share_pct"),
                          med(lo, "game_share_pct") <= 0.5))
            goals.append(("Still title: the synthesiser (music volume 50 minus 0, run by run)",
                          "<= 2 % of a core", "%.2f %% (its audio thread at 50: %.2f %%, B's "
                          "%.2f %%)" % (median(diff), median(audio(hi)), median(audio(bh))),
                          median(diff) <= 2))
        row("still title, music 50: game, %", rng(hi, "game_share_pct", "%.2f"),
            rng(bh, "game_share_pct", "%.2f"), "-")
        row("still title, music 50: audio thread, %", r3(audio(hi)), r3(audio(bh)), "-")
        row("still title, music 50: the rest of the game, %", r3(beyond(hi)), r3(beyond(bh)), "-")
        row("still title, music 50: game's main thread, %", rng(hi, "thread_main_share_pct", "%.2f"),
            rng(bh, "thread_main_share_pct", "%.2f"), "-")
        row("still title, music 50: X server, %", rng(hi, "xserver_share_pct", "%.2f"),
            rng(bh, "xserver_share_pct", "%.2f"), "-")
        if lo:
            row("still title, music 0: game, %", rng(lo, "game_share_pct", "%.2f"), "-", "-")
            row("still title, music 0: audio thread, %", r3(audio(lo)), "-", "-")
            row("still title: game at music 50 minus at 0 (run by run), %", r3(diff), "-", "-")
    if mem:
        m = med(mem["A"], "hwm_mb")
        goals.append(("Peak resident, a match with music, FluidR3_GM", "<= 100 MB",
                      "%.1f MB (B %.1f MB)" % (m, med(mem["B"], "hwm_mb")), m <= 100))
        row("match with music, FluidR3_GM: peak resident, MB", rng(mem["A"], "hwm_mb"),
            rng(mem["B"], "hwm_mb"), "-")
        row("peak resident (Aisleriot: its opening deal, %d s), MB" % PEER_HOLD_S, "-", "-",
            rng(mem["sol"], "hwm_mb"))
        row("Aisleriot's CPU share over the %d s after its window is mapped (the deal, then "
            "still), %%" % PEER_HOLD_S, "-", "-", rng(mem["sol"], "hold_share_pct", "%.2f"))
    if start:
        fp, sm = med(start["A"], "first_present_ms"), med(start["sol"], "map_ms")
        goals.append(("Start-up: exec to the first title frame presented", "<= 1/3 of "
                      "Aisleriot's exec to its window mapped (%.1f ms)" % (sm / 3),
                      "%.1f ms = %.2f x Aisleriot's %.1f ms (B %.1f ms)" % (
                          fp, fp / sm, sm, med(start["B"], "first_present_ms")), fp <= sm / 3))
        for k, what in (("loaded_ms", "start-up: libraries loaded (the frame clock's start), ms"),
                        ("map_ms", "start-up: window mapped, ms"),
                        ("first_tick_ms", "start-up: set-up done (the first frame's pump), ms"),
                        ("first_present_ms", "start-up: first title frame presented, ms")):
            row(what, rng(start["A"], k), rng(start["B"], k),
                rng(start["sol"], k) if k == "map_ms" else "-")
    if head:
        for d in ("random", "first-round"):
            v, g, b = (head.get(n + "|" + d, []) for n in ("A software", "A gl", "B"))
            if not v:
                continue
            goals.append(("Headless, every frame drawn in full, one core: %s" % (
                "gen_demo.py random, seed 7" if d == "random" else "first-round.dem"),
                ">= 5,000 fps", "%.0f fps" % median(v), median(v) >= 5000))
            r = lambda x: "%.0f (%.0f..%.0f)" % (median(x), min(x), max(x)) if x else "-"
            row("headless --timedemo --draw-all, %s demo, software, fps" % d, r(v), "-", "-")
            if g:
                row("headless --timedemo --draw-all, %s demo, GL (llvmpipe), fps" % d, r(g), "-",
                    "-")
            row("headless --timedemo (B: draws nothing), %s demo, fps" % d, "-", r(b), "-")
    if probe:
        c, p = probe["child"], probe["inprocess"]
        stays = (med(p, "rss_after_kb") - med(p, "rss_before_kb")) / 1024
        cheaper = "the child" if med(c, "wall_ms") <= 1.1 * med(p, "wall_ms") else "see below"
        goals.append(("The GL probe: in a short-lived child, or in the process", "the cheaper",
                      "child %.0f ms, nothing stays; in the process %.0f ms and %.0f MB stay" % (
                          med(c, "wall_ms"), med(p, "wall_ms"), stays), cheaper))
        row("GL probe in a child: wait, ms / the child's peak, MB", "%s / %.1f" % (
            rng(c, "wall_ms"), med(c, "probe_hwm_kb") / 1024), "-", "-")
        row("GL probe in the process: wait, ms / resident after, MB (before: %.1f)" % (
            med(p, "rss_before_kb") / 1024), "%s / %.1f" % (rng(p, "wall_ms"),
                                                            med(p, "rss_after_kb") / 1024), "-", "-")
    lines = ["| goal | aim | measured (median of %d) | met |" % a.runs, "|---|---|---|---|"]
    for what, aim, got, ok in goals:
        met = ok if isinstance(ok, str) else "yes" if ok else "**no**"
        lines.append("| %s | %s | %s | %s |" % (what, aim, got, met))
    lines += ["", "| figure (median, min..max of the runs) | A | B (98d3871) | Aisleriot |",
              "|---|---|---|---|"] + rows
    times = [(p, load(out, "meta-" + p)) for p in PARTS]
    times = ["%s %s..%s UTC (load %.1f, %.1f; windows at --scale %s)" % (
        p, m["began_utc"], m["ended_utc"], m["load_then"], m["load_after"], m.get("scale", "?"))
        for p, m in times if m]
    if times:
        lines += ["", "The parts ran: " + "; ".join(times) + "."]
    return "\n".join(lines) + "\n"


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--a", required=True, help="build folder of A (this tree)")
    ap.add_argument("--b", help="build folder of B (the older build)")
    ap.add_argument("--b-commit", default="98d3871",
                    help="the commit B is built from when --b is not given")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--scale", type=int, default=1,
                    help="the windows' scale, the same for both builds (1: 640 x 480)")
    ap.add_argument("--fullscreen", action="store_true",
                    help="both windows fullscreen on the X server's screen instead of --scale")
    ap.add_argument("--screen", default="1280x1024", help="the X server's screen, WxH")
    ap.add_argument("--out", help="results (default: A/versus)")
    ap.add_argument("--core", type=int, default=os.cpu_count() - 1,
                    help="the core of the headless runs")
    ap.add_argument("--soundfont", default=SOUNDFONTS["timgm6mb-soundfont"])
    ap.add_argument("--soundfont-large", default=SOUNDFONTS["fluid-soundfont-gm"])
    ap.add_argument("--summary", action="store_true", help="only write the summary again")
    ap.add_argument("what", nargs="*", help=" ".join(PARTS))
    a = ap.parse_args()
    for w in a.what:
        if w not in PARTS:
            ap.error("no part %s (%s)" % (w, ", ".join(PARTS)))
    if not a.b and not a.summary:
        a.b = build_commit(a.b_commit)
    a.a, a.b = os.path.abspath(a.a), os.path.abspath(a.b or "")
    a.out = os.path.abspath(a.out or os.path.join(a.a, "versus"))
    os.makedirs(a.out, exist_ok=True)
    if not a.summary:
        Bench(a).run(a.what or PARTS)
    text = summary(a.out, a)
    with open(os.path.join(a.out, "summary.md"), "w") as f:
        f.write(text)
    print(text)


if __name__ == "__main__":
    main()
