#!/usr/bin/env bash
# pacing.sh
#
# The Windows build's frames in a window under Wine keep to 60 a second:
# 600 more frames take 10 s within 5 %.  The time of a run of 1200 frames
# less that of a run of 600, so that Wine's start and the game's own start
# and end fall out; the median of three pairs, after a first run that
# starts Wine's services in the prefix.
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/wine.sh"
[ -n "${DISPLAY:-}" ] || skip "no X server (./test.sh starts one)"
scratch windows-pacing
wine_prefix pacing
root=$work/root
mkdir -p "$root"
cp "$dist/data.bin" "$root/"
: >"$root/velmora.cfg"
export SDL_AUDIODRIVER=dummy

timed() {   # FRAMES: the seconds a windowed run of FRAMES takes
    local t0 t1
    t0=$(date +%s%N)
    run_exe --root "$(win "$root")" --frames "$1" >/dev/null 2>>"$work/run.err" || fail "a run of $1 frames failed"
    t1=$(date +%s%N)
    echo $(( (t1 - t0) / 1000000 ))
}

timed 1 >/dev/null
figures=()
for _ in 1 2 3; do
    short=$(timed 600) long=$(timed 1200)
    figures+=($((long - short)))
    echo "600 frames: $((long - short)) ms (runs of $short and $long ms)"
done
median=$(printf '%s\n' "${figures[@]}" | sort -n | sed -n 2p)
echo "median: $median ms"
[ "$median" -ge 9500 ] && [ "$median" -le 10500 ] || fail "600 frames took $median ms, not 10 s within 5 %"
echo ok
