#!/usr/bin/env bash
# window_faults.sh CASE VELMORA BUILD_DIR ROBUST_DIR
#
# Faults of a real window, under the X server DISPLAY names (xvfb-run in the
# project's test command): no audio device, no soundfont or a damaged one,
# and a second copy started while the first is fading into a match.  Each
# case runs the game with a demo (so no real input is needed), then runs the
# same demo headless and requires the same state in every frame: the window
# run went on exactly as it should.  Each case has a runtime folder of its
# own (so the single-instance lock is the case's own) and a root holding the
# pack and a user.dat, which must be saved with its volumes and records.
# Exit 0 pass, 1 fail, 77 skipped.
set -uo pipefail

case_name=$1 velmora=$2 build=$3 robust=$4
demo=$robust/demos/into-the-match.dem

. "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"
scratch faults
# A game whose X server has gone may never see a polite signal.
stop_signal=KILL
log_cut="head -n 20"

[ -n "${DISPLAY:-}" ] || skip "DISPLAY is not set (the project's test command runs these under xvfb-run)"
command -v python3 >/dev/null || skip "python3 is not installed"
command -v xdotool >/dev/null || skip "xdotool is not installed (tools/setup.sh installs it)"
command -v xwininfo >/dev/null || skip "xwininfo is not installed (x11-utils)"
xdotool getdisplaygeometry >/dev/null 2>&1 || skip "cannot reach the X server $DISPLAY"

# Volumes 80 and 60, records 3, 4, 5 and 1, 2, 0, 0, 1.
old_userdat='\x50\x3c\x03\x00\x04\x00\x05\x00\x01\x00\x02\x00\x00\x00\x00\x00\x01\x00'

# fresh NAME: a root folder and a runtime folder for one run.
fresh() {
    mkdir -p "$work/$1/root" "$work/$1/run"
    chmod 700 "$work/$1/run"
    ln -sf "$build/data.bin" "$work/$1/root/data.bin"
    printf "$old_userdat" >"$work/$1/root/user.dat"
    : >"$work/$1/root/velmora.cfg"     # not the first start
}

# start NAME WRAP... : the game in a window on the demo, in the background;
# pid in $last_pid, its trace in $work/NAME.jsonl.
start() {
    local name=$1; shift
    fresh "$name"
    XDG_RUNTIME_DIR=$work/$name/run "$@" "$velmora" --root "$work/$name/root" --replay "$demo" \
        --trace "$work/$name.jsonl" >"$work/$name.out" 2>"$work/$name.err" &
    last_pid=$!
    started+=("$last_pid")
}

# like_headless NAME: the window run's trace shows the same state in every
# frame as a headless run of the demo, and user.dat was saved whole.
like_headless() {
    local name=$1
    fresh "$name-headless"
    "$velmora" --headless --root "$work/$name-headless/root" --replay "$demo" \
        --trace "$work/$name-headless.jsonl" 2>"$work/$name-headless.err" ||
        fail "the headless run of the demo failed"
    python3 - "$work/$name.jsonl" "$work/$name-headless.jsonl" <<'PY' || fail "the window run went otherwise"
import json, sys
def states(path):
    out = []
    for line in open(path):
        o = json.loads(line)
        for k in ("calls", "q", "drop", "sound", "music", "mouse"):
            o.pop(k, None)
        out.append(o)
    return out
a, b = states(sys.argv[1]), states(sys.argv[2])
if len(a) != len(b):
    sys.exit(f"{len(a)} trace lines in the window, {len(b)} headless")
for i, (x, y) in enumerate(zip(a, b)):
    if x != y:
        sys.exit(f"trace line {i} differs: {x} against {y}")
if a[-1]["k"] != "shutdown":
    sys.exit("no shutdown line")
PY
    cmp -s "$work/$name/root/user.dat" "$work/$name-headless/root/user.dat" ||
        fail "user.dat differs from the headless run's"
    [ "$(stat -c %s "$work/$name/root/user.dat")" = 18 ] || fail "user.dat is not 18 bytes"
}

# loads NAME CALL: the results of every CALL (se_load, bgm_load) in the trace.
loads() {
    grep -o "\[\"$2\",\"[^\"]*\",-\?[0-9]*\]" "$work/$1.jsonl" | sed 's/.*,//; s/]//' | sort -u | tr '\n' ' '
}

case $case_name in

no_audio_device)
    # A driver that does not exist, and a device that does not: the mixer
    # falls back to a device that plays nothing, and the game runs on,
    # loading and "playing" every effect and its music.
    for variant in "SDL_AUDIODRIVER=nosuchdriver" "SDL_AUDIODRIVER=alsa AUDIODEV=hw:97,0"; do
        name=audio-$(echo "$variant" | tr -c 'a-zA-Z0-9\n' '-')
        # shellcheck disable=SC2086
        start "$name" env $variant
        finish "$last_pid" 30 || fail "$variant: still running 30 s after the demo's Escape"
        [ "$status" = 0 ] || fail "$variant: exit status $status"
        grep -q "no audio device" "$work/$name.err" || fail "$variant: no word of the missing device"
        like_headless "$name"
        se=$(loads "$name" se_load)
        case " $se" in *" -1 "*) grep -o "\[\"se_load\",[^]]*\]" "$work/$name.jsonl"; fail "$variant: an effect failed to load ($se)";; esac
        [ -n "$se" ] || fail "$variant: no effect loaded"
        echo "ok: $variant: $(grep -m1 "no audio device" "$work/$name.err"); effect handles $se"
    done
    ;;

no_soundfont_window)
    # The window's music goes through a loader thread: no soundfont at all,
    # and one that does not load, must both leave the game running, silent.
    fonts=/usr/share/sounds/sf2
    mkdir -p "$work/no-fonts"
    printf '[ -d %s ] && { mount --bind %s %s || exit 97; }\nexec "$@"\n' \
        "$fonts" "$work/no-fonts" "$fonts" >"$work/hide.sh"
    hide=""
    for u in "unshare -m" "unshare -rm"; do
        # shellcheck disable=SC2086
        if $u sh "$work/hide.sh" sh -c "! ls $fonts/*.sf2" >/dev/null 2>&1; then hide="$u sh $work/hide.sh"; break; fi
    done
    [ -n "$hide" ] || skip "cannot hide $fonts here (no mount namespace)"
    real=$(ls "$fonts"/*.sf2 2>/dev/null | head -n1)
    [ -n "$real" ] && head -c $(( $(stat -L -c %s "$real") / 3 )) "$real" >"$work/cut.sf2"
    for font in "$work/nowhere.sf2" "$work/cut.sf2"; do
        [ -e "$font" ] || [ "$font" = "$work/nowhere.sf2" ] || { echo "no soundfont to cut: passed over"; continue; }
        name=font-$(basename "$font" .sf2)
        # shellcheck disable=SC2086
        start "$name" env VELMORA_SOUNDFONT="$font" $hide
        finish "$last_pid" 30 || fail "$font: still running 30 s after the demo's Escape"
        [ "$status" = 0 ] || fail "$font: exit status $status"
        grep -qi "soundfont" "$work/$name.err" || fail "$font: no word of the soundfont"
        like_headless "$name"
        echo "ok: $(basename "$font"): music handles $(loads "$name" bgm_load); $(grep -m1 -i soundfont "$work/$name.err")"
    done
    ;;

second_copy_during_fade)
    # The first copy plays the demo; once its trace shows the fade into the
    # match, a second copy (same runtime folder, so the same lock) is
    # started; it must be refused while the first is still in the fade or
    # the match introduction, and the first must go on exactly as a run on
    # its own does.
    start first
    first=$last_pid
    first_window=""
    for _ in $(seq 300); do
        [ -n "$first_window" ] || first_window=$(xdotool search --onlyvisible --pid "$first" 2>/dev/null | head -n1)
        # While the game runs, its trace is first.jsonl.partial.
        [ -n "$first_window" ] && grep -q '"scene":1,' "$work/first.jsonl.partial" 2>/dev/null && break
        kill -0 "$first" 2>/dev/null || fail "the first copy ended early"
        sleep 0.02
    done
    grep -q '"scene":1,' "$work/first.jsonl.partial" || fail "the first copy never began the fade"
    mkdir -p "$work/second/root"
    printf "$old_userdat" >"$work/second/root/user.dat"
    XDG_RUNTIME_DIR=$work/first/run "$velmora" --root "$work/second/root" --trace "$work/second.jsonl" \
        >"$work/second.out" 2>"$work/second.err" &
    second=$!
    started+=("$second")
    scene_at_refusal=""
    for _ in $(seq 300); do
        if [ -z "$scene_at_refusal" ] && grep -q "already running" "$work/second.err"; then
            scene_at_refusal=$(tail -n 2 "$work/first.jsonl.partial" | grep -o '"scene":[0-9]*' | tail -n1 | cut -d: -f2)
        fi
        kill -0 "$second" 2>/dev/null || break
        # The refusal shows a box; dismiss it as a user would.
        # The refusal shows a box (a top-level window of that title that is
        # not the first copy's); dismiss it as a user would.
        box=$(xwininfo -root -tree | awk '/^ *0x[0-9a-f]+ "Velmora"/ {print $1}' |
              while read -r w; do [ $((w)) = $((first_window)) ] || echo "$w"; done | head -n1)
        if [ -n "$box" ]; then
            xdotool windowfocus --sync "$box" 2>/dev/null && xdotool key Return 2>/dev/null
        fi
        sleep 0.1
    done
    kill -0 "$second" 2>/dev/null && { kill "$second"; fail "the second copy's box would not go"; }
    wait "$second"
    status_second=$?
    # The box took the keyboard focus, so the first copy waits, frozen in
    # mid-fade; the user clicks on it again and it goes on from that frame.
    xdotool windowfocus --sync "$first_window" 2>/dev/null || xdotool windowfocus "$first_window"
    [ "$status_second" != 0 ] || fail "the second copy exited with status 0"
    grep -q "already running" "$work/second.err" || fail "the second copy gave no message"
    case "$scene_at_refusal" in
        1|2) ;;
        *) fail "the refusal came with the first copy in scene '$scene_at_refusal', not in the fade" ;;
    esac
    cmp -s "$work/second/root/user.dat" <(printf "$old_userdat") || fail "the second copy touched its user.dat"
    grep -q '"file_' "$work/second.jsonl" 2>/dev/null && fail "the second copy read or wrote a settings file"
    finish "$first" 30 || fail "the first copy is still running 30 s after the demo's Escape"
    [ "$status" = 0 ] || fail "the first copy exited with status $status"
    like_headless first
    echo "ok: refused in scene $scene_at_refusal of the first (exit $status_second): $(head -n1 "$work/second.err")"
    ;;

*)
    echo "unknown case $case_name"
    exit 2
    ;;
esac
exit 0
