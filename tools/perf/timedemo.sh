#!/usr/bin/env bash
# timedemo.sh [BUILD_DIR] [FRAMES] [RUNS]
#
# The headless speed of the game: a long demo of random play from
# gen_demo.py (seed 7), replayed with --timedemo on one core (taskset), no
# trace.  Prints every run's line and the median frames per second.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
frames=${2:-300000}
runs=${3:-7}

work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-timedemo.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/root"
ln -s "$build/data.bin" "$work/root/data.bin"
python3 "$here/gen_demo.py" --scenario random --frames "$frames" --seed 7 -o "$work/random.dem"

# One core, the last one (the least likely to carry interrupts).
core=$(( $(nproc) - 1 ))
fps=()
for _ in $(seq "$runs"); do
    line=$(taskset -c "$core" "$build/velmora" --timedemo --root "$work/root" \
        --replay "$work/random.dem" 2>/dev/null)
    echo "$line"
    fps+=("$(echo "$line" | awk '{print $(NF-1)}')")
done
printf '%s\n' "${fps[@]}" | sort -n | awk '{v[NR]=$1} END{print "median of " NR " runs: " v[int((NR+1)/2)] " fps"}'
