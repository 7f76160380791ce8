#!/usr/bin/env bash
# The present's scaler of this build against an older tree's, side by side:
#
#   tools/perf/scale_versus.sh BUILD OLD_TREE [RUNS]
#
# BUILD holds tests/velmora_scale_bench (built with -DVELMORA_TESTS=ON);
# OLD_TREE is a checkout of an older commit (e.g. git worktree add /tmp/base
# 980a1d5) whose scaler, RS_Scale(dst, pitch, w, h, smooth) in
# platform/raster.cpp or platform/soft/raster.cpp, is built here with the
# same benchmark (its smooth scaling wherever the new one is sharp or
# bilinear).  The two run in turn, RUNS times each (5), and the medians of
# the runs are printed in ms per whole picture.
set -euo pipefail
build=$1 old=$2 runs=${3:-5}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/scale-versus.XXXXXX")
trap 'rm -rf "$work"' EXIT
src=$old/platform/soft/raster.cpp
[ -f "$src" ] || src=$old/platform/raster.cpp
mkdir -p "$work/shim/platform/soft"
cat >"$work/shim/platform/soft/raster.h" <<SHIM
#pragma once
#include "$(dirname "$src")/raster.h"
enum RsFilter { RS_NEAREST, RS_SHARP, RS_BILINEAR };
inline void RS_Scale(uint32_t *dst, int pitch, int w, int h, RsFilter f) { RS_Scale(dst, pitch, w, h, f != RS_NEAREST); }
SHIM
g++ -std=c++17 -O2 -g -DNDEBUG -I"$work/shim" -I"$(dirname "$src")" "$here/../../tests/bench/scale_bench.cpp" \
    "$src" -lbenchmark -lpthread -o "$work/old_bench"
for i in $(seq "$runs"); do
    for who in new old; do
        bin=$build/tests/velmora_scale_bench
        [ "$who" = old ] && bin=$work/old_bench
        "$bin" --benchmark_min_time=0.2 --benchmark_format=csv 2>/dev/null |
            awk -F, -v who="$who" '/^"BM_/ {gsub(/"/, "", $1); print who, $1, $3}' >>"$work/times"
    done
done
python3 - "$work/times" <<'PY'
import statistics, sys
t = {}
for line in open(sys.argv[1]):
    who, name, ms = line.split()
    t.setdefault(name, {}).setdefault(who, []).append(float(ms))
print("| case (w/h/filter: 0 nearest, 1 sharp, 2 bilinear) | this build, ms | old, ms (its smooth for 1 and 2) |")
print("|---|---|---|")
for name, v in t.items():
    fmt = lambda x: "%.3f (%.3f..%.3f)" % (statistics.median(x), min(x), max(x))
    print("| %s | %s | %s |" % (name, fmt(v["new"]), fmt(v["old"])))
PY
