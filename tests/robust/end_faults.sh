#!/usr/bin/env bash
# end_faults.sh CASE VELMORA BUILD_DIR
#
# The game ended from outside.  The window cases run under an X server of
# their own (Xvfb, started here), so that it can be killed under the game.
#
#   display_lost          the X server killed under a running window: the game
#                         saves user.dat, leaves at once with a non-zero status
#                         and one line, and a new copy starts at once
#   sigterm_window        SIGTERM to a running window: ends as the close box does
#   sighup_inactive       SIGHUP to a window that waits, inactive, for events
#   sigint_headless       SIGINT to a headless run
#   before_records        SIGTERM to a copy held by the "already running" box,
#                         before it read the records: ends at once, writes nothing
#   display_stopped       SIGTERM, then SIGHUP, to a window whose X server is
#                         stopped (SIGSTOP) as the signal comes, or a moment
#                         before (a frame already waiting on it): the records
#                         are saved within 2 s and the game ends without
#                         waiting on the server
#
# Every wait allows 15 s.  Exit 0 pass, 1 fail, 77 skipped.
set -uo pipefail

case_name=$1 velmora=$2 build=$3

. "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"
scratch end
stop_signal=KILL
log_cut="head -n 20"

mkdir -p "$work/root" "$work/run"
chmod 700 "$work/run"
ln -s "$build/data.bin" "$work/root/data.bin"
# A demo that never ends on its own.
printf 'velmora-demo 1\n1000000 0 0 0 0\n' >"$work/long.dem"

# xserver: an X server of the case's own; its display in $DISPLAY, pid in $xpid.
xserver() {
    command -v Xvfb >/dev/null || skip "Xvfb is not installed"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
    xpid=$!
    started+=("$xpid")
    for _ in $(seq 150); do [ -s "$work/display" ] && break; sleep 0.1; done
    [ -s "$work/display" ] || skip "Xvfb did not start"
    export DISPLAY=":$(head -n1 "$work/display")"
    unset WAYLAND_DISPLAY
    rm -f "$work/display"
}

# game NAME ARGS...: the game in the background on the long demo; pid in $gpid.
game() {
    local name=$1; shift
    XDG_RUNTIME_DIR=$work/run "$velmora" --root "$work/root" --replay "$work/long.dem" \
        --trace "$work/$name.jsonl" "$@" >"$work/$name.out" 2>"$work/$name.err" &
    gpid=$!
    started+=("$gpid")
}

# frames NAME N: waits until the running game has written frame N.
frames() {
    for _ in $(seq 150); do
        grep -q "\"k\":\"frame\",\"f\":$2," "$work/$1.jsonl.partial" 2>/dev/null && return 0
        kill -0 "$gpid" 2>/dev/null || fail "the game ended early"
        sleep 0.1
    done
    fail "frame $2 never came"
}

# alive PID: running (an ended child that is not yet reaped does not count).
alive() {
    local state
    state=$(sed -n 's/^State:[[:space:]]*//p' "/proc/$1/status" 2>/dev/null)
    [ -n "$state" ] && [ "${state#Z}" = "$state" ]
}

# ends PID: waits up to 15 s for it to end; status in $status, milliseconds in $took.
ends() {
    local t0 t1
    t0=$(date +%s%N)
    # A read of the process's state can come back empty for a moment on a
    # loaded machine: an end counts once a second look agrees.
    for _ in $(seq 1500); do
        alive "$1" || { sleep 0.02; alive "$1" || break; }
        sleep 0.01
    done
    t1=$(date +%s%N)
    alive "$1" && fail "still running 15 s later"
    wait "$1"
    status=$?
    took=$(( (t1 - t0) / 1000000 ))
}

saved() {
    [ -f "$work/root/user.dat" ] || fail "user.dat was not written"
    [ "$(stat -c %s "$work/root/user.dat")" = 18 ] || fail "user.dat is not 18 bytes"
}

# ended_like_close NAME: status 0, records saved, the trace complete.
ended_like_close() {
    [ "$status" = 0 ] || fail "exit status $status"
    saved
    tail -n1 "$work/$1.jsonl" | grep -q '"k":"shutdown"' || fail "no shutdown line in the trace"
    grep -q '\["file_write","user.dat",18\]' "$work/$1.jsonl" || fail "the shutdown did not save"
}

case $case_name in

display_lost)
    xserver
    game first
    frames first 60
    kill -KILL "$xpid"
    ends "$gpid"
    gone=$took
    [ "$status" != 0 ] || fail "exit status 0 after the display was lost"
    [ "$(grep -c . "$work/first.err" | tr -d ' ')" -ge 1 ] || fail "nothing said"
    lines=$(grep -c "display" "$work/first.err")
    [ "$lines" = 1 ] || fail "$lines lines about the display"
    saved
    [ -f "$work/first.jsonl.partial" ] || fail "the trace of the cut run is not left as first.jsonl.partial"
    # The lock went with the process: a new copy starts and runs to its end.
    xserver
    game second --frames 30
    ends "$gpid"
    grep -q "already running" "$work/second.err" && fail "the new copy was refused"
    [ "$status" = 0 ] || fail "the new copy exited with status $status"
    echo "ok: gone ${gone} ms after the server: $(grep display "$work/first.err")"
    ;;

sigterm_window)
    xserver
    game first
    frames first 30
    kill -TERM "$gpid"
    ends "$gpid"
    ended_like_close first
    echo "ok: ended ${took} ms after SIGTERM"
    ;;

sighup_inactive)
    command -v xdotool >/dev/null || skip "xdotool is not installed"
    xserver
    game first
    frames first 30
    win=$(xdotool search --sync --onlyvisible --pid "$gpid" 2>/dev/null | head -n1)
    [ -n "$win" ] || fail "no window appeared"
    # Focus given and taken away: the game waits in its event loop.
    xdotool windowfocus --sync "$win"
    sleep 0.5
    root=$(xdotool search --maxdepth 0 --name '' 2>/dev/null | head -n1)
    xdotool windowfocus "${root:-0}" 2>/dev/null || xdotool windowfocus "$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')"
    sleep 0.5
    before=$(stat -c %s "$work/first.jsonl.partial")
    sleep 1
    [ "$(stat -c %s "$work/first.jsonl.partial")" = "$before" ] || fail "the window did not become inactive"
    kill -HUP "$gpid"
    ends "$gpid"
    ended_like_close first
    echo "ok: an inactive window ended ${took} ms after SIGHUP"
    ;;

sigint_headless)
    game first --headless --frames 100000000
    frames first 200
    kill -INT "$gpid"
    ends "$gpid"
    ended_like_close first
    echo "ok: ended ${took} ms after SIGINT"
    ;;

before_records)
    # The first copy holds the lock; the second shows its "already running"
    # box and waits there, records unread.
    xserver
    game first
    frames first 10
    printf '\x11\x22' >"$work/root/user.dat"   # stands for real records
    XDG_RUNTIME_DIR=$work/run "$velmora" --root "$work/root" --trace "$work/second.jsonl" \
        >"$work/second.out" 2>"$work/second.err" &
    second=$!
    started+=("$second")
    for _ in $(seq 150); do grep -q "already running" "$work/second.err" && break; sleep 0.1; done
    grep -q "already running" "$work/second.err" || fail "the second copy was not refused"
    kill -TERM "$second"
    ends "$second"
    [ "$status" != 0 ] || fail "the second copy exited with status 0"
    cmp -s "$work/root/user.dat" <(printf '\x11\x22') || fail "the second copy wrote user.dat"
    kill -0 "$gpid" 2>/dev/null || fail "the first copy ended too"
    echo "ok: the refused copy ended ${took} ms after SIGTERM (status $status), user.dat untouched"
    ;;

display_stopped)
    # First the server stopped just as the signal comes (the frames left
    # never call it), then stopped a moment before (a frame is already
    # waiting on it when the signal comes: the connection is cut under it).
    for before in 0 0.4; do
        rm -f "$work/root/user.dat"
        xserver
        game "first$before"
        frames "first$before" 30
        kill -STOP "$xpid"
        sleep "$before"
        t0=$(date +%s%N)
        kill -TERM "$gpid"
        sleep 0.05
        kill -HUP "$gpid"   # the same request again, as a log-out sends it
        for _ in $(seq 300); do [ -f "$work/root/user.dat" ] && break; sleep 0.01; done
        t1=$(date +%s%N)
        saved_after=$(( (t1 - t0) / 1000000 ))
        [ -f "$work/root/user.dat" ] || { kill -CONT "$xpid"; fail "no records 3 s after SIGTERM with the server stopped"; }
        [ "$saved_after" -le 2000 ] || { kill -CONT "$xpid"; fail "the records took $saved_after ms"; }
        ends "$gpid"
        kill -CONT "$xpid"
        kill -KILL "$xpid"
        # A frame caught in a call to the server has the connection cut
        # under it: the lost display's ending, status 1, and a line.
        if [ "$status" != 0 ]; then
            [ "$status" = 1 ] || fail "exit status $status"
            grep -q "did not answer as the run ended; the records are saved" "$work/first$before.err" ||
                fail "status 1 without the line that says why"
        fi
        saved
        grep -q "second signal" "$work/first$before.err" && fail "the second signal ended the run at once"
        echo "ok: stopped ${before} s before SIGTERM: records saved ${saved_after} ms after it, the game gone ${took} ms after that (status $status)"
    done
    ;;

*)
    echo "unknown case $case_name"
    exit 2
    ;;
esac
exit 0
