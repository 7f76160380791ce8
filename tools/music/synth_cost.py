#!/usr/bin/env python3
"""What the music costs in the window, on a real sound server.

    synth_cost.py [--runs N] [--volumes 0,50] [--scenario title] [--frames N]
                  [--from S] [--span S] [--soundfont SF2] [--out DIR] BUILD ...

Each BUILD is a build folder (with velmora; every build plays the first
one's data.bin).  The game runs
windowed under an Xvfb of this script's own, playing into a PulseAudio
server of its own with a null sink (the sink takes the sound at the pace of
a real card, and nothing is heard).  user.dat sets the music volume of
each run; the effects stay at 100.  The runs are interleaved: for each of
the N rounds, every build at every volume in turn.

For each run: the process's CPU share over SPAN seconds from S seconds
after the window appeared (from /proc/PID/stat), the share of SDL's audio
thread alone (the mixer and the synthesiser run there), the number of
times that thread woke (voluntary context switches) per second, and the
peak resident memory (VmHWM).  The summary gives the medians per build
and volume, and the difference between the highest and lowest volume:
what the synthesiser costs.
"""
import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
GEN = os.path.join(HERE, "..", "perf", "gen_demo.py")
CLK_TCK = os.sysconf("SC_CLK_TCK")


def log(*a):
    print(*a, file=sys.stderr, flush=True)


def stat_fields(path):
    with open(path) as f:
        return f.read().rsplit(")", 1)[1].split()


def cpu_s(path):
    f = stat_fields(path)
    return (int(f[11]) + int(f[12])) / CLK_TCK


def status_value(path, key):
    with open(path) as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    return 0


def audio_threads(pid):
    """(cpu seconds, voluntary switches) of SDL's audio threads."""
    cpu, sw = 0.0, 0
    for tid in os.listdir("/proc/%d/task" % pid):
        base = "/proc/%d/task/%s/" % (pid, tid)
        try:
            with open(base + "comm") as f:
                comm = f.read().strip()
            if not comm.startswith("SDLAudio"):
                continue
            cpu += cpu_s(base + "stat")
            sw += status_value(base + "status", "voluntary_ctxt_switches")
        except (OSError, IndexError, ValueError):
            continue
    return cpu, sw


def sample(pid):
    return (time.monotonic(), cpu_s("/proc/%d/stat" % pid), *audio_threads(pid),
            status_value("/proc/%d/status" % pid, "VmHWM"))


class Servers:
    """An X server and a PulseAudio server with a null sink, both private."""

    def __init__(self, work):
        self.work = work
        self.procs = []
        r, w = os.pipe()
        self.procs.append(subprocess.Popen(
            ["Xvfb", "-displayfd", str(w), "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"],
            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        os.close(w)
        with os.fdopen(r) as f:
            num = f.readline().strip()
        if not num:
            raise SystemExit("synth_cost: Xvfb did not start")
        run = os.path.join(work, "run")
        os.makedirs(os.path.join(run, "pulse"), mode=0o700)
        os.chmod(run, 0o700)
        sock = os.path.join(run, "pulse", "native")
        self.env = dict(os.environ, DISPLAY=":" + num, XDG_RUNTIME_DIR=run,
                        HOME=os.path.join(work, "home"),
                        PULSE_RUNTIME_PATH=os.path.join(run, "pulse"),
                        PULSE_SERVER="unix:" + sock)
        os.makedirs(self.env["HOME"])
        for k in ("SDL_AUDIODRIVER", "AUDIODEV"):
            self.env.pop(k, None)
        self.procs.append(subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
             "-L", "module-native-protocol-unix socket=%s auth-anonymous=1" % sock,
             "-L", "module-null-sink sink_name=velmora rate=44100 channels=2"],
            env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        for _ in range(150):
            if subprocess.run(["pactl", "info"], env=self.env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0:
                break
            time.sleep(0.1)
        else:
            self.stop()
            raise SystemExit("synth_cost: pulseaudio did not start")

    def stop(self):
        for p in reversed(self.procs):
            p.terminate()
            p.wait()


def window_id(env, pid):
    for _ in range(150):
        r = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], env=env,
                           capture_output=True, text=True)
        if r.stdout.split():
            return r.stdout.split()[0]
        time.sleep(0.1)
    return None


def one_run(build, root, demo, frames, volume, args, env):
    with open(os.path.join(root, "user.dat"), "wb") as f:
        f.write(bytes([volume, 100]) + bytes(16))
    p = subprocess.Popen([os.path.join(build, "velmora"), "--root", root, "--scale", "1",
                          "--replay", demo, "--frames", str(frames)],
                         env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        wid = window_id(env, p.pid)
        if not wid:
            raise SystemExit("synth_cost: no window")
        # Without the keyboard focus the game's frames stop.
        subprocess.run(["xdotool", "windowfocus", "--sync", wid], env=env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(args.start)
        a = sample(p.pid)
        time.sleep(args.span)
        b = sample(p.pid)
        peak = b[4]
        while p.poll() is None:
            try:
                peak = max(peak, status_value("/proc/%d/status" % p.pid, "VmHWM"))
            except OSError:
                break
            time.sleep(0.2)
        p.wait()
    finally:
        if p.poll() is None:
            p.kill()
            p.wait()
    err = p.stderr.read().decode(errors="replace")
    if "no audio device" in err or "went away" in err:
        raise SystemExit("synth_cost: the game had no device: " + err)
    dt = b[0] - a[0]
    return {
        "cpu_pct": 100 * (b[1] - a[1]) / dt,
        "audio_pct": 100 * (b[2] - a[2]) / dt,
        "audio_wakeups_s": (b[3] - a[3]) / dt,
        "peak_mb": peak / 1024,
    }


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("builds", nargs="+")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--volumes", default="0,50")
    ap.add_argument("--scenario", default="title")
    ap.add_argument("--frames", type=int, default=1500)
    ap.add_argument("--start", type=float, default=5.0, help="seconds before measuring")
    ap.add_argument("--span", type=float, default=15.0, help="seconds measured")
    ap.add_argument("--soundfont", default="/usr/share/sounds/sf2/TimGM6mb.sf2")
    ap.add_argument("--out", default=None)
    args = ap.parse_args()
    vols = [int(v) for v in args.volumes.split(",")]
    work = tempfile.mkdtemp(prefix="velmora-synth-cost.")
    out = args.out or work
    os.makedirs(out, exist_ok=True)
    demo = os.path.join(out, "%s-%d.dem" % (args.scenario, args.frames))
    subprocess.run([sys.executable, GEN, "--scenario", args.scenario, "--frames",
                    str(args.frames), "--seed", "1", "-o", demo], check=True)
    # Every build plays the same game data: the first build's.
    data = os.path.join(os.path.abspath(args.builds[0]), "data.bin")
    if not os.path.exists(data):
        raise SystemExit("synth_cost: no " + data)
    root = os.path.join(work, "root")
    os.makedirs(root)
    open(os.path.join(root, "velmora.cfg"), "w").close()   # not a first start
    os.symlink(data, os.path.join(root, "data.bin"))
    servers = Servers(work)
    env = dict(servers.env, VELMORA_SOUNDFONT=args.soundfont)
    results = {(b, v): [] for b in args.builds for v in vols}
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    try:
        for r in range(args.runs):
            for b in args.builds:
                for v in vols:
                    res = one_run(b, root, demo, args.frames, v, args, env)
                    results[(b, v)].append(res)
                    log("run %d %s volume %d: cpu %.2f %%, audio thread %.2f %%, "
                        "%.0f wake-ups/s, peak %.1f MB" % (r + 1, b, v, res["cpu_pct"],
                        res["audio_pct"], res["audio_wakeups_s"], res["peak_mb"]))
    finally:
        servers.stop()
        if not args.out:
            shutil.rmtree(work, ignore_errors=True)
    print("%-40s %6s %10s %12s %10s %9s" % ("build", "volume", "cpu %", "audio thr %",
                                            "wakeups/s", "peak MB"))
    for b in args.builds:
        med = {}
        for v in vols:
            rs = results[(b, v)]
            med[v] = {k: statistics.median(x[k] for x in rs) for k in rs[0]}
            print("%-40s %6d %10.2f %12.2f %10.0f %9.1f" % (
                b, v, med[v]["cpu_pct"], med[v]["audio_pct"], med[v]["audio_wakeups_s"],
                med[v]["peak_mb"]))
        lo, hi = min(vols), max(vols)
        if lo == hi:
            continue
        print("%-40s %6s %10.2f %12.2f" % (b, "%d-%d" % (hi, lo),
                                          med[hi]["cpu_pct"] - med[lo]["cpu_pct"],
                                          med[hi]["audio_pct"] - med[lo]["audio_pct"]))


if __name__ == "__main__":
    main()
