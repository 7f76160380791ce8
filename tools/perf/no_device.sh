#!/usr/bin/env bash
# no_device.sh [--runs N] [--span S] BUILD [BUILD ...]
#
# What the still title costs on a machine with no sound server and no sound
# card: each build's game in a window of its own (an Xvfb each), the music
# at volume 0, XDG_RUNTIME_DIR an empty folder and no PULSE_SERVER, so that
# no device can open.  The builds run side by side, N rounds; each line is
# one run's CPU share from /proc/PID/stat over S seconds from 5 s in (one
# 10 ms tick is 1/S % of a core).
set -uo pipefail
runs=3 span=20
while [ $# -gt 0 ]; do
    case $1 in
    --runs) runs=$2; shift 2 ;;
    --span) span=$2; shift 2 ;;
    *) break ;;
    esac
done
[ $# -ge 1 ] || { echo "usage: no_device.sh [--runs N] [--span S] BUILD [BUILD ...]" >&2; exit 2; }
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "no_device.sh: $tool is not installed" >&2; exit 2; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-nodev.XXXXXX")
trap 'kill $(jobs -p) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT

one() {   # one BUILD N: prints "BUILD: P %"
    local build=$1 n=$2 dir=$work/$2 xpid gpid wid t0 t1
    mkdir -p "$dir/root" "$dir/run"
    chmod 700 "$dir/run"
    ln -s "$(cd "$build" && pwd)/data.bin" "$dir/root/data.bin"
    echo "scaling = smooth" >"$dir/root/velmora.cfg"        # no rules page
    head -c 16 /dev/zero | { printf '\000\144'; cat; } >"$dir/root/user.dat"   # music 0
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$dir/display" 2>/dev/null &
    xpid=$!
    for _ in $(seq 100); do [ -s "$dir/display" ] && break; sleep 0.1; done
    env -u PULSE_SERVER -u PULSE_RUNTIME_PATH -u SDL_AUDIODRIVER XDG_RUNTIME_DIR="$dir/run" \
        DISPLAY=":$(cat "$dir/display")" "$build/velmora" --root "$dir/root" --scale 1 2>"$dir/err" &
    gpid=$!
    for _ in $(seq 100); do
        wid=$(DISPLAY=":$(cat "$dir/display")" xdotool search --pid "$gpid" 2>/dev/null | head -n1)
        [ -n "$wid" ] && break
        sleep 0.1
    done
    # Without the keyboard focus the game's frames stop.
    DISPLAY=":$(cat "$dir/display")" xdotool windowfocus --sync "$wid" 2>/dev/null
    sleep 5
    t0=$(awk '{print $14 + $15}' "/proc/$gpid/stat")
    sleep "$span"
    t1=$(awk '{print $14 + $15}' "/proc/$gpid/stat")
    kill "$gpid" "$xpid" 2>/dev/null
    wait "$gpid" "$xpid" 2>/dev/null
    grep -q "no audio device" "$dir/err" || echo "no_device.sh: $build found a device: the figure is not one without" >&2
    awk -v b="$build" -v t=$((t1 - t0)) -v s="$span" 'BEGIN { printf "%s: %.2f %%\n", b, t / s }'
}

n=0
for _ in $(seq "$runs"); do
    for build in "$@"; do
        n=$((n + 1))
        one "$build" "$n" &
    done
    wait
done
