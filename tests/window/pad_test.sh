#!/usr/bin/env bash
# pad_test.sh PAD_TEST DATA_BIN -- the game played with SDL's virtual
# joystick in a real window (pad_test.cpp); skipped without an X server.
. "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"
pad_test=$1 data=$2
[ -n "${DISPLAY:-}" ] || skip "DISPLAY is not set (the project's test command runs this under xvfb-run)"
xdpyinfo >/dev/null 2>&1 || skip "cannot reach the X server $DISPLAY"
scratch pad
mkdir -m 700 "$work/run" "$work/root"
ln -s "$data" "$work/root/data.bin"
# Not the first start: that would show the rules page before the title.
: >"$work/root/velmora.cfg"
XDG_RUNTIME_DIR=$work/run "$pad_test" --root "$work/root" --scale 1 >"$work/pad.out" 2>"$work/pad.err" &
started+=($!)
finish $! 120 || fail "still running after two minutes"
[ "$status" = 0 ] || fail "exit status $status"
[ -s "$work/root/user.dat" ] || fail "user.dat not written at the end"
echo "ok: the pad plugged in, out and in again; d-pad, stick, A, B, Y; Back held quits"
