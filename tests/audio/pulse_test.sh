#!/usr/bin/env bash
# pulse_test.sh CASE VELMORA BUILD_DIR DEMO
#
# The game in a real window (an Xvfb of the test's own) playing into a real
# sound server: Debian's pulseaudio, started here as the test's user with a
# null sink, its sound read back from the sink's monitor with parec.
#   recovery  the game starts with no server and says why; the server
#             appears and the game is heard; the server is killed (-9) and
#             restarted, and the game is heard again; killed again and
#             started 9 s later, it is found within a few seconds
#   capture   the capture of a demo played in the window holds the sound of
#             the same demo's --audio-out (correlation at the best offset)
#   rest      on the title with the music at volume 0 the device closes (no
#             stream left on the server); the pointer moved onto a menu item
#             opens it again, and the cursor sound is heard whole, from its
#             first sample
# Exit 0 pass, 1 fail, 77 skipped.
set -uo pipefail

case_name=$1 velmora=$2 build=$3 demo=$4
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../lib.sh"

# Debian's Python, which python3-numpy belongs to (not one earlier in PATH).
py=/usr/bin/python3
[ -x "$py" ] || py=python3
for tool in pulseaudio parec Xvfb xdotool "$py"; do
    need "$tool"
done
"$py" -c 'import numpy' 2>/dev/null || skip "python3-numpy is not installed"

scratch pulse
stop_signal=KILL
keep_work=${VELMORA_KEEP_TEST_AUDIO:-}
log_files=('*.err' '*.log')
log_cut="tail -n 20"

mkdir -m 700 "$work/run" "$work/home" "$work/root"
mkdir -p "$work/run/pulse"
ln -s "$build/data.bin" "$work/root/data.bin"
: >"$work/root/velmora.cfg"   # not the first start: no rules page
export HOME=$work/home XDG_RUNTIME_DIR=$work/run PULSE_RUNTIME_PATH=$work/run/pulse
export PULSE_SERVER=unix:$work/run/pulse/native
export VELMORA_SOUNDFONT=${VELMORA_SOUNDFONT:-/usr/share/sounds/sf2/TimGM6mb.sf2}
unset SDL_AUDIODRIVER AUDIODEV

# An X server of our own.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
started+=($!)
for _ in $(seq 150); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=:$(cat "$work/display")

server=0
start_server() {
    server=$((server + 1))
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --log-target=stderr \
        -L "module-native-protocol-unix socket=$work/run/pulse/native auth-anonymous=1" \
        -L "module-null-sink sink_name=velmora rate=44100 channels=2" \
        >"$work/pulse$server.log" 2>&1 &
    pulse=$!
    started+=($pulse)
    for _ in $(seq 150); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
    pactl info >/dev/null 2>&1 || fail "pulseaudio did not start"
    # The capture dies with the server: a new one for each.
    parec --device=velmora.monitor --format=s16le --rate=44100 --channels=2 --raw \
        >"$work/capture$server.raw" 2>"$work/parec$server.err" &
    started+=($!)
    started_at=$(date +%s.%N)
}

# loud FILE FROM_BYTE: seconds into the capture of the first sample above
# -50 dBFS after the given byte, or nothing.
loud_after() {
    "$py" - "$1" "$2" <<'PY'
import sys, numpy as np
a = np.fromfile(sys.argv[1], dtype='<i2')[int(sys.argv[2]) // 2:]
i = np.flatnonzero(np.abs(a) > 100)
if i.size: print(f"{(int(sys.argv[2]) // 2 + i[0]) / 2 / 44100:.3f}")
PY
}

# wait_loud N: waits (15 s at most) until capture N has sound; sets delay to
# the seconds from its server's start to that sound.
wait_loud() {
    local at
    for _ in $(seq 150); do
        at=$(loud_after "$work/capture$1.raw" 0)
        if [ -n "$at" ]; then
            delay=$at
            return 0
        fi
        sleep 0.1
    done
    return 1
}

game() {
    "$velmora" --root "$work/root" --scale 1 "$@" >"$work/game.out" 2>"$work/game.err" &
    game_pid=$!
    started+=($game_pid)
    # An X server started without -noreset turns clients away while it
    # starts over after its last client left: a start that ends at once
    # saying there is no display, while the server answers, is made again
    # (once).  The servers of these tests keep going (-noreset).
    for _ in $(seq 10); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.05; done
    if ! kill -0 "$game_pid" 2>/dev/null && grep -q "no display" "$work/game.err" &&
        xdotool getdisplaygeometry >/dev/null 2>&1; then
        echo "note: the X server turned the game away once; starting it again" >&2
        "$velmora" --root "$work/root" --scale 1 "$@" >"$work/game.out" 2>"$work/game.err" &
        game_pid=$!
        started+=($game_pid)
    fi
    local id=
    for _ in $(seq 150); do
        id=$(xdotool search --onlyvisible --pid "$game_pid" 2>/dev/null | head -n1)
        [ -n "$id" ] && break
        sleep 0.1
    done
    [ -n "$id" ] || fail "no window"
    # Without the keyboard focus the game's frames stop (its sound does not).
    xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id"
}

said() {
    for _ in $(seq 150); do
        grep -q "$1" "$work/game.err" && return 0
        sleep 0.1
    done
    return 1
}

# said_times TEXT N: waits (7.5 s at most) until the game has said TEXT on N
# lines.
said_times() {
    for _ in $(seq 150); do
        [ "$(grep -c "$1" "$work/game.err")" = "$2" ] && return 0
        sleep 0.05
    done
    return 1
}

# since T: seconds from T (date +%s.%N) to now.
since() { awk -v a="$(date +%s.%N)" -v b="$1" 'BEGIN { printf "%.2f", a - b }'; }

case $case_name in
recovery)
    # The title's music plays as long as the game runs.
    game --replay "$demo"
    said "no audio device" || fail "no word of the missing server"
    grep -q "no audio device (no sound server is running" "$work/game.err" ||
        fail "the line does not say that no server runs: $(grep 'no audio device' "$work/game.err")"
    sleep 1
    start_server
    said "sound on pulseaudio" || fail "the game did not pick up the server that appeared"
    wait_loud 1 || fail "nothing heard after the server appeared"
    echo "ok: a server appearing is heard after $delay s"
    kill -9 "$pulse"
    said "audio device went away" || fail "no word of the server going away"
    sleep 2
    start_server
    said_times 'sound on pulseaudio' 2 || fail "the game did not reopen the device"
    took=$(since "$started_at")
    wait_loud 2 || fail "nothing heard after the server came back"
    echo "ok: after kill -9 and a restart the game has its device back $took s after the server answered, and is heard"
    [ "$(grep -c 'audio device went away' "$work/game.err")" = 1 ] || fail "more than one line for one loss"
    # Long without a server the attempts to open a device grow rare (each
    # costs SDL's whole audio start: 1, 2, 4, 8, 16 s after the loss), but a
    # server that appears in between is found at once: its socket is
    # watched.  Found by the attempts alone, this one would wait until 16 s.
    kill -9 "$pulse"
    said_times 'audio device went away' 2 || fail "no word of the second loss"
    sleep 9
    start_server
    said_times 'sound on pulseaudio' 3 || fail "the game did not find the server that came back late"
    took=$(since "$started_at")
    awk -v t="$took" 'BEGIN { exit !(t < 4) }' || fail "the server that came back late was found only $took s after it answered"
    wait_loud 3 || fail "nothing heard after the server came back late"
    echo "ok: a server back 9 s after the loss is found $took s after it answered"
    kill -0 "$game_pid" 2>/dev/null || fail "the game has ended"
    ;;
capture)
    start_server
    # The same demo headless, its mix written out.
    "$velmora" --headless --root "$work/root" --replay "$demo" --frames 1500 \
        --audio-out "$work/demo.wav" >/dev/null 2>"$work/headless.err" || fail "headless run failed"
    game --replay "$demo" --frames 1500
    for _ in $(seq 600); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$game_pid" 2>/dev/null && fail "the windowed run did not end after 1500 frames"
    sleep 0.5
    "$py" "$here/correlate.py" "$work/demo.wav" "$work/capture1.raw" || fail "the capture does not hold the demo's sound"
    ;;
rest)
    start_server
    # The music at volume 0, the effects at 100.
    head -c 16 /dev/zero | { printf '\000\144'; cat; } >"$work/root/user.dat"
    xdotool mousemove 0 0
    game --verbose --frames 3600
    said "the sound device rests" || fail "the device did not close with nothing to hear"
    [ -z "$(pactl list short sink-inputs)" ] || fail "the device closed but its stream is still on the server"
    from=$(stat -c %s "$work/capture1.raw")
    xdotool mousemove --window "$(xdotool search --onlyvisible --pid "$game_pid" | head -n1)" 320 285
    said "the sound device is open again" || fail "the cursor sound did not open the device"
    # parec writes in large pieces: wait for 1.5 s of capture past the move.
    for _ in $(seq 150); do
        [ "$(stat -c %s "$work/capture1.raw")" -gt $((from + 264600)) ] && break
        sleep 0.1
    done
    "$py" - "$work/capture1.raw" "$from" "$here/../../data/csnd/cursor.wav" <<'PY' || fail "the cursor sound was not heard whole"
import sys, wave, numpy as np
cap = np.fromfile(sys.argv[1], dtype='<i2')[int(sys.argv[2]) // 2:].reshape(-1, 2)
w = wave.open(sys.argv[3])
ref = np.frombuffer(w.readframes(w.getnframes()), dtype='<i2').astype(float)
heard = np.flatnonzero(np.abs(cap[:, 0]) > 100)
if not heard.size:
    sys.exit("nothing heard after the pointer moved")
first = int(np.flatnonzero(np.abs(ref) > 100)[0])
got = cap[heard[0] - first:heard[0] - first + len(ref), 0].astype(float)
r = float(np.dot(got, ref) / np.sqrt(np.dot(got, got) * np.dot(ref, ref)))
print(f"the cursor sound against its file, from its first sample: correlation {r:.3f}")
sys.exit(0 if r > 0.95 else 1)
PY
    echo "ok: $(grep 'open again' "$work/game.err")"
    ;;
*)
    echo "unknown case $case_name"
    exit 2
    ;;
esac
exit 0
