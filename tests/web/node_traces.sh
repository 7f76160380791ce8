#!/usr/bin/env bash
# node_traces.sh VELMORA DATA_BIN SOURCE_DIR [NODE_VELMORA_JS]
#
# Every run listed in the demo digest files (tests/demos, tests/robust/demos,
# tools/gallery; see tests/demo_digests.sh), replayed by the native build and
# by the Node build: the traces, the user.dat left behind and the exit
# status must be the same, byte for byte; and each again with --audio-out
# under a user.dat that sets the music to 0: where it stays there, the
# sound files too.  Then a few command lines that
# must fail, failing the same way, a root whose data is a plain folder
# instead of the pack, and screenshots with the same pixels.
set -uo pipefail
[ $# -ge 3 ] || { echo "usage: node_traces.sh VELMORA DATA_BIN SOURCE_DIR [VELMORA_JS]" >&2; exit 2; }
velmora=$1 data=$2 source=$3 js=${4:-$3/build-web/node/velmora.js}
[ -f "$js" ] || { echo "node_traces: $js is missing (./web.sh node builds it)" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-node.XXXXXX")
trap 'rm -rf "$work"' EXIT

# One run of both builds in roots of their own; $work/N.diff says what differed.
compare() {
    local n=$1 userdat=$2 setup=$3
    shift 3
    local side
    for side in native node; do
        local root=$work/$n.$side
        mkdir -p "$root"
        $setup "$root"
        if [ "$userdat" != - ]; then printf "$(sed 's/../\\x&/g' <<<"$userdat")" >"$root/user.dat"; fi
        local cmd=("$velmora")
        [ $side = node ] && cmd=(node "$js")
        local args=("$@")
        args=("${args[@]//@ROOT@/$root}")
        args=("${args[@]//@AUDIO@/$root.wav}")
        "${cmd[@]}" "${args[@]//@TRACE@/$root.jsonl}" >"$root.out" 2>"$root.err"
        echo "exit $?" >>"$root.out"
    done
    local a=$work/$n.native b=$work/$n.node
    {
        cmp "$a.out" "$b.out" >/dev/null || { echo "output or exit status differs:"; diff "$a.out" "$b.out" | head -n 6; }
        cmp "$a.err" "$b.err" >/dev/null || { echo "messages differ:"; diff "$a.err" "$b.err" | head -n 6; }
        if [ -f "$a.jsonl" ] || [ -f "$b.jsonl" ]; then
            cmp "$a.jsonl" "$b.jsonl" 2>&1 | head -n 1
        fi
        if [ -f "$a/user.dat" ] || [ -f "$b/user.dat" ]; then
            cmp "$a/user.dat" "$b/user.dat" 2>&1 | head -n 1
        fi
        # The sound, where the music stayed at 0 all along (the Node build
        # has no synthesiser): the effects, their volumes and the limiter.
        if [ -f "$a.wav" ] || [ -f "$b.wav" ]; then
            if grep -q '"bgm":[1-9]' "$a.jsonl"; then
                echo "(the music is raised: the sound not compared)" >"$work/$n.note"
            else
                cmp "$a.wav" "$b.wav" 2>&1 | head -n 1
            fi
        fi
    } >"$work/$n.diff"
}

pack_root() { cp "$data" "$1/data.bin"; }
folder_root() { ln -s "$source/data" "$1/data"; }
empty_root() { :; }

n=0
declare -a what
for folder in tests/demos tests/robust/demos tools/gallery; do
    while read -r demo frames userdat digest; do
        case $demo in ''|'#'*) continue ;; esac
        args=(--headless --root @ROOT@ --replay "$source/$folder/$demo" --trace @TRACE@)
        [ "$frames" != - ] && args+=(--frames "$frames")
        what[n]="$folder/$demo"
        compare "$n" "$userdat" pack_root "${args[@]}" &
        n=$((n + 1))
        # Again with --audio-out and the music set to 0 in user.dat.
        quiet=${userdat/#-/0064000000000000000000000000000000}
        what[n]="$folder/$demo, its sound with the music at 0"
        compare "$n" "00${quiet:2}" pack_root "${args[@]}" --audio-out @AUDIO@ &
        n=$((n + 1))
    done <"$source/$folder/digests"
done
[ "$n" -gt 0 ] || { echo "node_traces: no demo runs found" >&2; exit 1; }

# The same game from a data folder, and without any data at all.
what[n]="first-round.dem from a data folder"
compare "$n" - folder_root --headless --root @ROOT@ --frames 700 --replay "$source/tests/demos/first-round.dem" --trace @TRACE@ &
n=$((n + 1))
what[n]="a root without data"
compare "$n" - empty_root --headless --root @ROOT@ --seed 5 --frames 120 --trace @TRACE@ &
n=$((n + 1))
# Screenshots drawn by the same rasteriser: the PNGs' pixels must be equal
# (the encoders differ, so the files may not be).
shots=(--screenshot 1:@ROOT@/a.png --screenshot 150:@ROOT@/b.png --screenshot 560:@ROOT@/c.png)
what[n]="screenshots of first-round.dem"
shot_run=$n
compare "$n" - pack_root --headless --root @ROOT@ --frames 600 --replay "$source/tests/demos/first-round.dem" "${shots[@]}" &
n=$((n + 1))
# Command lines refused before anything runs: the same message, exit 2.
for bad in "--frames x" "--seed -1" "--replay /nonexistent.dem" "--bogus" "--screenshot 5" "--timedemo"; do
    what[n]="refused: $bad"
    # shellcheck disable=SC2086
    compare "$n" - empty_root --headless --root @ROOT@ $bad &
    n=$((n + 1))
done
# The Node build as it is built, with no --root: it finds its data in the
# installed layout beside it (share/velmora/data) and keeps its records in
# the preference folder, as the installed desktop game does; the game is
# the native one's from a data folder.
what[n]="the Node build as installed, no --root"
(
    xdg=$work/$n.xdg
    mkdir -p "$xdg" "$work/$n.native"
    ln -s "$source/data" "$work/$n.native/data"
    "$velmora" --headless --root "$work/$n.native" --seed 3 --frames 700 \
        --replay "$source/tests/demos/first-round.dem" --trace "$work/$n.native.jsonl" >/dev/null 2>&1
    XDG_DATA_HOME=$xdg node "$js" --headless --seed 3 --frames 700 \
        --replay "$source/tests/demos/first-round.dem" --trace "$work/$n.node.jsonl" >/dev/null 2>&1
    cmp "$work/$n.native.jsonl" "$work/$n.node.jsonl" 2>&1 | head -n 1
    cmp "$work/$n.native/user.dat" "$xdg/velmora/user.dat" 2>&1 | head -n 1
    [ ! -e "$(dirname "$js")/user.dat" ] || echo "user.dat left beside velmora.js"
    [ "$("$velmora" --version)" = "$(node "$js" --version)" ] || echo "versions differ: $("$velmora" --version) against $(node "$js" --version)"
    # A window run: no window under Node, said in one line, exit 1.
    XDG_DATA_HOME=$xdg node "$js" >"$work/$n.out" 2>&1
    echo "exit $?" >>"$work/$n.out"
    grep -q '^Velmora: cannot open a window: no display' "$work/$n.out" && tail -n 1 "$work/$n.out" | grep -qx 'exit 1' ||
        { echo "a window run under Node:"; cat "$work/$n.out"; }
) >"$work/$n.diff" &
n=$((n + 1))
wait

for f in a b c; do
    /usr/bin/python3 - "$work/$shot_run.native/$f.png" "$work/$shot_run.node/$f.png" >>"$work/$shot_run.diff" <<'PY'
import sys
from PIL import Image
try:
    a, b = (Image.open(p).convert("RGBA") for p in sys.argv[1:3])
except OSError as e:
    sys.exit(print("screenshot missing:", e))
if a.size != b.size or a.tobytes() != b.tobytes():
    print("screenshot pixels differ:", sys.argv[2])
PY
done

status=0
for ((i = 0; i < n; i++)); do
    if [ -s "$work/$i.diff" ]; then
        echo "FAIL ${what[i]}:"
        sed 's/^/    /' "$work/$i.diff"
        status=1
    else
        echo "same ${what[i]} $(cat "$work/$i.note" 2>/dev/null)"
    fi
done
exit $status
