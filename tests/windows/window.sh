#!/usr/bin/env bash
# window.sh VELMORA SOURCE_DIR
#
# The Windows build in a real window under Wine, on the X server of
# ./test.sh: the title, a round played from a demo, its screenshot the
# picture this build's window shows, the records written at the end;
# Escape on the title ends the run; WM_CLOSE (what taskkill and the close
# box send) and a log-off end it as well, the records saved; and a second
# copy turned away while the first is open.
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/wine.sh"
velmora=$1 source=$2
[ -n "${DISPLAY:-}" ] || skip "no X server (./test.sh starts one)"
scratch windows-window
wine_prefix window
root=$work/root
mkdir -p "$root"
cp "$dist/data.bin" "$root/"
: >"$root/velmora.cfg"   # not the first start: no rules page before the title
export SDL_AUDIODRIVER=dummy

# A round, seen through the window's title while it plays.
run_exe --root "$(win "$root")" --replay "$(win "$source/tests/demos/first-round.dem")" --frames 900 \
    --screenshot "300:$(win "$work/windows.png")" >/dev/null 2>"$work/round.err" &
pid=$!
started+=($pid)
title=
for _ in $(seq 100); do
    title=$(xdotool search --name '^Velmora$' 2>/dev/null | head -1)
    [ -n "$title" ] && break
    sleep 0.1
done
[ -n "$title" ] || fail "no window named Velmora came up"

finish "$pid" 60 || fail "the round did not end"
[ "$status" = 0 ] || fail "the round ended with status $status"
[ -s "$root/user.dat" ] || fail "no records written at the end of the round"
mkdir -p "$work/linux"
cp "$dist/data.bin" "$work/linux/"
: >"$work/linux/velmora.cfg"
# Its window lock in a folder of this test's, apart from other windows of the game.
mkdir -m 700 "$work/run"
XDG_RUNTIME_DIR=$work/run timeout 60 "$velmora" --root "$work/linux" --replay "$source/tests/demos/first-round.dem" \
    --frames 320 --screenshot "300:$work/linux.png" >/dev/null 2>"$work/linux.err" || fail "this build's window run failed"
cmp -s "$work/windows.png" "$work/linux.png" || fail "the window's picture differs from this build's"

# Escape on the title ends the run, with status 0.
run_exe --root "$(win "$root")" --replay "$(win "$source/tests/demos/escape-quits.dem")" \
    >/dev/null 2>"$work/escape.err" &
pid=$!
started+=($pid)
finish "$pid" 60 || fail "Escape did not end the run"
[ "$status" = 0 ] || fail "the run ended by Escape had status $status"

# A game left on the title with the records of the round above, ended from
# outside: it ends at once, status 0, the same records saved again.  WM_CLOSE
# is what taskkill and the close box send (a window out of focus, as the
# second copy's message box leaves it, takes it all the same); a log-off
# sends WM_QUERYENDSESSION and then WM_ENDSESSION, after which Windows ends
# the process (send_end, built here with the game's toolchain).  While the
# first game is open, a second copy says it is running and does not start.
send_end=$work/send_end.exe
x86_64-w64-mingw32-gcc-posix -O2 -Wall -o "$send_end" "$source/tests/windows/send_end.c" ||
    fail "send_end.c did not build"
touch -d '2000-01-01' "$work/stamp"
#    how        what ends the game
ends=(
    "close      WM_CLOSE (taskkill)"
    "session    a log-off (WM_QUERYENDSESSION, WM_ENDSESSION)"
)
for row in "${ends[@]}"; do
    read -r how what <<<"$row"
    croot=$work/end-$how
    mkdir -p "$croot"
    cp "$dist/data.bin" "$root/user.dat" "$croot/"
    : >"$croot/velmora.cfg"
    touch -d '2000-01-01' "$croot/user.dat"
    run_exe --root "$(win "$croot")" --frames 100000 >/dev/null 2>"$work/end-$how.err" &
    pid=$!
    started+=($pid)
    for _ in $(seq 100); do
        [ -n "$(xdotool search --name '^Velmora$' 2>/dev/null | head -1)" ] && break
        sleep 0.1
    done
    sleep 1
    case $how in
    close)
        : >"$work/second.err"
        wine "$dist/velmora.exe" --root "$(win "$work")" --frames 10 >/dev/null 2>"$work/second.err" &
        second=$!
        started+=($second)
        for _ in $(seq 100); do
            grep -q "already running" "$work/second.err" && break
            sleep 0.1
        done
        grep -q "Velmora is already running" "$work/second.err" || fail "the second copy was not turned away"
        kill "$second" 2>/dev/null
        wine taskkill /im velmora.exe >/dev/null 2>&1 || fail "taskkill found no velmora.exe"
        ;;
    session)
        wine "$send_end" session >/dev/null 2>"$work/send_end.err" || fail "send_end found no window"
        ;;
    esac
    finish "$pid" 30 || fail "$what did not end the game"
    [ "$status" = 0 ] || fail "the run ended by $what had status $status"
    [ "$croot/user.dat" -nt "$work/stamp" ] || fail "the run ended by $what saved no records"
    cmp -s "$root/user.dat" "$croot/user.dat" || fail "the run ended by $what changed the records"
done
echo ok
