#!/usr/bin/env bash
# window_test.sh CASE VELMORA PICTURE CHECK XTOOL BUILD_DIR TEST_DIR
#
# Runs the game and the picture program in real windows (under the X server
# DISPLAY names; xvfb-run in the project's test command) and drives them with
# xdotool.  Each case runs in a folder of its own, with a runtime folder of
# its own (so the single-instance lock is the case's own) and a root folder
# holding only data.bin (so user.dat is written there, not beside the
# build).  Exit 0 pass, 1 fail, 77 skipped.
set -uo pipefail

case_name=$1 velmora=$2 picture=$3 check=$4 xtool=$5 build=$6 testdir=$7

. "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"
scratch window

mkdir -m 700 "$work/run" "$work/root" "$work/picroot"
export XDG_RUNTIME_DIR=$work/run
ln -s "$build/data.bin" "$work/root/data.bin"
# Not the first start: that would show the rules page before the title.
: >"$work/root/velmora.cfg"
# The picture program's root: its picture, and room for the files a run writes.
ln -s "$testdir/data" "$work/picroot/data"

need_display() {
    [ -n "${DISPLAY:-}" ] || skip "DISPLAY is not set (the project's test command runs these under xvfb-run)"
    command -v xdotool >/dev/null || skip "xdotool is not installed (tools/setup.sh installs it)"
    command -v xwininfo >/dev/null || skip "xwininfo is not installed (x11-utils)"
    [ -n "$xtool" ] || skip "velmora_xtool was not built (no X11 development files)"
    xdotool getdisplaygeometry >/dev/null 2>&1 || skip "cannot reach the X server $DISPLAY"
}

# start NAME PROGRAM ARGS...: runs in the background; pid in $last_pid.
start() {
    local name=$1; shift
    "$@" >"$work/$name.out" 2>"$work/$name.err" &
    last_pid=$!
    started+=("$last_pid")
}

# window_of PID: the id of the visible window of that process (waits 15 s).
window_of() {
    local pid=$1 id
    for _ in $(seq 150); do
        id=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# The title and client size of a window, as xwininfo tells them.
title_of() { xwininfo -id "$1" | sed -n 's/^xwininfo: Window id: [^ ]* "\(.*\)"$/\1/p'; }
size_of() { xwininfo -id "$1" | awk '/^ *Width:/ {w=$2} /^ *Height:/ {h=$2} END {print w "x" h}'; }

# Top-level windows titled "Velmora" other than the given one (xdotool's
# search does not see the error box, xwininfo does), as decimal ids.
boxes_besides() {
    local id
    for id in $(xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-f]*\) "Velmora": .*/\1/p'); do
        [ "$((id))" = "$1" ] || echo "$((id))"
    done
}

# Keys go to the focused window, as they would from a keyboard.
press_key() {
    xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
    xdotool key "$2"
}

# refused NAME PID WIN: the copy started as NAME shows its "already
# running" box (dismissed as a user would) and ends with a non-zero status
# while the window WIN stays.
refused() {
    local name=$1 pid=$2 win=$3 box
    for _ in $(seq 150); do
        kill -0 "$pid" 2>/dev/null || break
        box=$(boxes_besides "$win" | head -n1)
        if [ -n "$box" ]; then
            sleep 0.3
            press_key "$box" Return
            sleep 0.3
            kill -0 "$pid" 2>/dev/null && "$xtool" close "$box"
        fi
        sleep 0.1
    done
    finish "$pid" || return 1
    [ "$status" != 0 ] || return 1
    grep -qi "already running" "$work/$name.err" || return 1
    kill -0 "$first" 2>/dev/null
}

# game NAME ARGS...: the game in the case's root.  An X server started
# without -noreset turns clients away while it starts over after its last
# client left (the test command's and own_display's keep going): a start
# that ends at once saying there is no display, while the server answers,
# is made again (once).
game() {
    start "$1" "$velmora" --root "$work/root" "${@:2}"
    for _ in $(seq 10); do kill -0 "$last_pid" 2>/dev/null || break; sleep 0.05; done
    if ! kill -0 "$last_pid" 2>/dev/null && grep -q "no display" "$work/$1.err" &&
        xdotool getdisplaygeometry >/dev/null 2>&1; then
        echo "note: the X server turned the game away once; starting it again" >&2
        start "$1" "$velmora" --root "$work/root" "${@:2}"
    fi
}

# own_display WxH: an X server of the case's own at that size (never the
# suite's shared one), made the DISPLAY of what follows.
own_display() {
    command -v Xvfb >/dev/null || skip "Xvfb is not installed"
    local fd_file=$work/xvfb.display
    : >"$fd_file"
    Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp -noreset 3>"$fd_file" 2>"$work/xvfb.log" &
    started+=("$!")
    for _ in $(seq 150); do [ -s "$fd_file" ] && break; sleep 0.1; done
    [ -s "$fd_file" ] || fail "Xvfb did not start"
    export DISPLAY=:$(head -n1 "$fd_file")
}

# own_weston WxH [SCREEN]: weston on an X server of the case's own (SCREEN,
# WxH when left out) through its x11 backend (its headless backend has no
# seat, and SDL 2.26 crashes there), its output WxH, its socket wl-velmora.
own_weston() {
    command -v weston >/dev/null || skip "weston is not installed (tools/setup.sh --tests installs it)"
    own_display "${2:-$1}"
    weston --backend=x11-backend.so --socket=wl-velmora --width="${1%x*}" --height="${1#*x}" \
        --idle-time=0 >"$work/weston.out" 2>"$work/weston.err" &
    started+=("$!")
    for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/wl-velmora" ] && break; sleep 0.1; done
    [ -S "$XDG_RUNTIME_DIR/wl-velmora" ] || fail "weston did not start"
}

# start_under_weston NAME SHOT PROGRAM ARGS...: PROGRAM on own_weston's
# socket through SDL's Wayland driver, started as NAME ($pid), waited for
# until its screenshot SHOT is written.  Software has no window surface
# there: drawn by it, it must have found SDL's renderer.
start_under_weston() {
    local name=$1 shot=$2
    shift 2
    start "$name" env -u DISPLAY WAYLAND_DISPLAY=wl-velmora SDL_VIDEODRIVER=wayland "$@"
    pid=$last_pid
    for _ in $(seq 150); do [ -s "$shot" ] && break; kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    [ -s "$shot" ] || { cat "$work/$name.err"; fail "$name: no screenshot under weston"; }
    if grep -q 'renderer: software' "$work/$name.err"; then
        grep -q 'no window surface: presenting through' "$work/$name.err" ||
            { cat "$work/$name.err"; fail "$name: the software renderer did not present through SDL's renderer"; }
    fi
}

# The client's place on the screen, "X,Y".
place_of() { xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x "," y}'; }

# cfg KEY: the value velmora.cfg of the case's root gives KEY.
cfg() { sed -n "s/^$1 *= *//p" "$work/root/velmora.cfg"; }

case $case_name in

picture_headless)
    # The offscreen renderer needs no display: each pixel as it must be.
    env -u DISPLAY "$picture" --headless --root "$work/picroot" --frames 3 \
        --screenshot "3:$work/headless.png" >"$work/pic.out" 2>"$work/pic.err" ||
        fail "picture program failed headless"
    "$check" expect "$work/headless.png" || fail "headless picture"
    echo "ok"
    ;;

game_escape)
    need_display
    game first --scale 1
    pid=$last_pid
    win=$(window_of "$pid") || fail "no window appeared"
    [ "$(title_of "$win")" = "Velmora" ] || fail "title is \"$(title_of "$win")\""
    [ "$(size_of "$win")" = "640x480" ] || fail "client area is $(size_of "$win")"
    sleep 0.5
    press_key "$win" Escape
    finish "$pid" || fail "still running 15 s after Escape"
    [ "$status" = 0 ] || fail "exit status $status after Escape"
    [ -s "$work/root/user.dat" ] || fail "user.dat not written at the end"
    echo "ok"
    ;;

game_close_box)
    need_display
    game first --scale 1
    pid=$last_pid
    win=$(window_of "$pid") || fail "no window appeared"
    sleep 0.5
    "$xtool" close "$win" || fail "cannot send the close message"
    finish "$pid" || fail "still running 15 s after the close box"
    [ "$status" = 0 ] || fail "exit status $status after the close box"
    [ -s "$work/root/user.dat" ] || fail "user.dat not written at the end"
    echo "ok"
    ;;

game_second_copy)
    need_display
    game first --scale 1
    first=$last_pid
    win=$(window_of "$first") || fail "no window appeared"
    game second
    second=$last_pid
    shown=""
    # The second copy shows an error box; dismiss it as a user would.
    for _ in $(seq 150); do
        kill -0 "$second" 2>/dev/null || break
        box=$(boxes_besides "$win" | head -n1)
        if [ -n "$box" ]; then
            shown="an error box and "
            sleep 0.3
            press_key "$box" Return
            sleep 0.3
            kill -0 "$second" 2>/dev/null && "$xtool" close "$box"
        fi
        sleep 0.1
    done
    finish "$second" || fail "the second copy is still running"
    status_second=$status
    [ "$status" != 0 ] || fail "the second copy exited with status 0"
    grep -qi "already running" "$work/second.err" || fail "the second copy gave no message"
    kill -0 "$first" 2>/dev/null || fail "the first copy ended"
    [ "$(xdotool search --onlyvisible --pid "$first" | head -n1)" = "$win" ] ||
        fail "the first copy lost its window"
    press_key "$win" Escape
    finish "$first" || fail "the first copy does not end on Escape"
    [ "$status" = 0 ] || fail "the first copy exited with status $status"
    echo "ok: the second copy showed ${shown}exited with $status_second: $(head -n1 "$work/second.err")"
    ;;

game_locks)
    # One window per user whatever its root, with no runtime folder too (the
    # lock then lives in the preference folder, never in a shared /tmp);
    # and one run per records file, whatever its runtime folder, windowed
    # or headless.
    need_display
    mkdir -p "$work/home" "$work/other" "$work/run2"
    chmod 700 "$work/run2"
    ln -s "$build/data.bin" "$work/other/data.bin"
    : >"$work/other/velmora.cfg"
    start first env -u XDG_RUNTIME_DIR HOME="$work/home" "$velmora" --root "$work/root" --scale 1
    first=$last_pid
    win=$(window_of "$first") || fail "no window appeared"
    start second env -u XDG_RUNTIME_DIR HOME="$work/home" "$velmora" --root "$work/other" --scale 1
    refused second "$last_pid" "$win" || fail "a second window with no runtime folder was not refused"
    # Another runtime folder, the same records.
    start third env XDG_RUNTIME_DIR="$work/run2" "$velmora" --root "$work/root" --scale 1
    refused third "$last_pid" "$win" || fail "a second window on the same records was not refused"
    start fourth "$velmora" --headless --root "$work/root" --frames 10
    finish "$last_pid" || fail "the headless run on the same records did not end"
    [ "$status" = 1 ] || fail "the headless run on the same records exited with status $status"
    grep -q "another copy of the game is using the records" "$work/fourth.err" || fail "no line from the headless run"
    [ -f "$work/other/user.dat" ] && fail "the refused window wrote its records"
    press_key "$win" Escape
    finish "$first" || fail "the first copy does not end on Escape"
    [ "$status" = 0 ] || fail "the first copy exited with status $status"
    echo "ok"
    ;;

game_settings_guarded)
    # velmora.cfg made read-only by the user stays as it is (one line; the
    # run's status is not the settings' save).  A velmora.cfg that is a link
    # is saved to its target, in the target's folder, the link kept; a pipe
    # planted at the target's temporary name never holds the window, and a
    # dead process's leftover there is removed.
    need_display
    printf 'fullscreen = 0\n' >"$work/root/velmora.cfg"
    chmod 444 "$work/root/velmora.cfg"
    game first --frames 30
    finish "$last_pid" || fail "the run did not end"
    [ "$status" = 0 ] || fail "exit status $status with a read-only velmora.cfg"
    [ "$(cat "$work/root/velmora.cfg")" = "fullscreen = 0" ] || fail "the read-only velmora.cfg was replaced"
    [ "$(stat -c %a "$work/root/velmora.cfg")" = 444 ] || fail "velmora.cfg is no longer read-only"
    grep -q "did not save .*velmora.cfg: it is read-only" "$work/first.err" || fail "no line for the read-only velmora.cfg"
    rm -f "$work/root/velmora.cfg"
    mkdir "$work/kept"
    printf 'fullscreen = 0\n' >"$work/kept/window.cfg"
    ln -s "$work/kept/window.cfg" "$work/root/velmora.cfg"
    sh -c 'exit 0' & gone=$!; wait "$gone"
    printf 'cut' >"$work/kept/window.cfg.tmp$gone"
    start second sh -c 'mkfifo "$1.tmp$$" && exec "$2" --root "$3" --frames 30' sh "$work/kept/window.cfg" "$velmora" "$work/root"
    finish "$last_pid" || fail "the run did not end (held by the pipe at the temporary name?)"
    [ "$status" = 0 ] || fail "exit status $status"
    [ -L "$work/root/velmora.cfg" ] || fail "the link velmora.cfg was replaced by a file"
    grep -q '^width = ' "$work/kept/window.cfg" || fail "the link's target was not saved"
    [ -e "$work/kept/window.cfg.tmp$gone" ] && fail "a dead process's temporary file was left"
    echo "ok"
    ;;

game_resize_huge)
    # A window resized far past its display is held to the display, and
    # velmora.cfg keeps a size its reader takes.
    need_display
    game first
    pid=$last_pid
    win=$(window_of "$pid") || fail "no window appeared"
    read -r dw dh < <(xdotool getdisplaygeometry)
    xdotool windowsize "$win" 32000 32000
    sleep 1
    size=$(size_of "$win")
    [ "${size%x*}" -le "$dw" ] && [ "${size#*x}" -le "$dh" ] || fail "the window is $size on a $dw x $dh display"
    press_key "$win" Escape
    finish "$pid" || fail "still running after Escape"
    [ "$status" = 0 ] || fail "exit status $status"
    w=$(sed -n 's/^width = //p' "$work/root/velmora.cfg") h=$(sed -n 's/^height = //p' "$work/root/velmora.cfg")
    [ -n "$w" ] && [ "$w" -le "$dw" ] && [ "$h" -le "$dh" ] || fail "velmora.cfg keeps ${w:-no width} x ${h:-no height}"
    echo "ok: held at $size, kept as $w x $h"
    ;;

game_inactive_freezes)
    # Without the keyboard focus the game stops inside PumpMessages: the
    # trace stops growing, and goes on once the focus is back.  The close
    # box still ends it while it is stopped.
    need_display
    game first --trace "$work/trace.jsonl"
    pid=$last_pid
    win=$(window_of "$pid") || fail "no window appeared"
    xdotool windowfocus --sync "$win"
    sleep 0.5
    root=$(xwininfo -root | sed -n 's/^xwininfo: Window id: \(0x[0-9a-f]*\).*/\1/p')
    xdotool windowfocus "$((root))"
    sleep 0.5
    # While the game runs, its trace is trace.jsonl.partial.
    before=$(stat -c %s "$work/trace.jsonl.partial")
    sleep 1
    after=$(stat -c %s "$work/trace.jsonl.partial")
    [ "$before" = "$after" ] || fail "frames ran while the window was inactive ($before -> $after bytes)"
    kill -0 "$pid" 2>/dev/null || fail "the game ended while inactive"
    xdotool windowfocus --sync "$win"
    sleep 1
    again=$(stat -c %s "$work/trace.jsonl.partial")
    [ "$again" -gt "$after" ] || fail "frames did not go on once the window was active again"
    # The close box of an inactive window still ends the game.
    xdotool windowfocus "$((root))"
    sleep 0.5
    "$xtool" close "$win" || fail "cannot send the close message"
    finish "$pid" || fail "an inactive window does not end on its close box"
    [ "$status" = 0 ] || fail "exit status $status"
    echo "ok"
    ;;

game_rules_page)
    # F1 holds the game: no frame runs while the page is up, the game goes
    # on from the frame it left, and neither the keys nor the clicks and
    # wheel given to the page reach it (the demo written by --record shows
    # every frame's mouse and every key the game saw).
    need_display
    game first --trace "$work/trace.jsonl" --record "$work/rec.dem"
    # While the game runs, its trace is trace.jsonl.partial.
    pid=$last_pid
    win=$(window_of "$pid") || fail "no window appeared"
    xdotool mousemove --window "$win" 20 20
    frames() { grep -c '"k":"frame"' "$work/trace.jsonl.partial"; }
    # still: waits (15 s at most) until no frame has run for half a second.
    still() {
        local n m
        n=$(frames)
        for _ in $(seq 30); do
            sleep 0.5
            m=$(frames)
            [ "$m" = "$n" ] && return 0
            n=$m
        done
        return 1
    }
    # going_on N: waits (15 s at most) for frames beyond the first N.
    going_on() {
        for _ in $(seq 150); do
            [ "$(frames)" -gt "$1" ] && return 0
            sleep 0.1
        done
        return 1
    }
    going_on 30 || fail "the title does not run"
    press_key "$win" F1
    still || fail "F1 did not hold the game"
    held=$(frames)
    left=$(tail -n1 "$work/trace.jsonl.partial" | sed -n 's/.*"f":\([0-9]*\).*/\1/p')
    # The wheel, Page Down and Escape all go to the page.
    xdotool click 4
    press_key "$win" Next
    sleep 1
    [ "$(frames)" = "$held" ] || fail "frames ran while the page was up ($held -> $(frames))"
    press_key "$win" Escape
    going_on "$held" || fail "the game did not go on once the page was closed"
    kill -0 "$pid" 2>/dev/null || fail "Escape on the page ended the game"
    resumed=$(grep '"k":"frame"' "$work/trace.jsonl.partial" | sed -n "$((held + 1))s/.*\"f\":\([0-9]*\).*/\1/p")
    [ "$resumed" = "$((left + 1))" ] || fail "the game went on at frame $resumed, not $((left + 1))"
    # Opened again, turned over and closed by clicks.
    press_key "$win" F1
    still || fail "F1 did not hold the game the second time"
    held=$(frames)
    xdotool click 1
    sleep 1
    [ "$(frames)" = "$held" ] || fail "the first click closed the page instead of turning it"
    xdotool click 1
    going_on "$held" || fail "the click on the last screen did not close the page"
    sleep 0.5
    # And by Return, as by a click.
    press_key "$win" F1
    still || fail "F1 did not hold the game the third time"
    held=$(frames)
    press_key "$win" Return
    sleep 1
    [ "$(frames)" = "$held" ] || fail "the first Return closed the page instead of turning it"
    press_key "$win" Return
    going_on "$held" || fail "Return on the last screen did not close the page"
    sleep 0.5
    press_key "$win" Escape
    finish "$pid" || fail "still running after Escape"
    [ "$status" = 0 ] || fail "exit status $status"
    # What the game saw: never a button, never the wheel, one key (the last Escape).
    if grep -Ev '^(#|velmora-demo|seed|[0-9]+ key 27$|$)' "$work/rec.dem" | awk '$4 != 0 || $5 != 0' | grep -q .; then
        cat "$work/rec.dem"; fail "a button or the wheel given to the page reached the game"
    fi
    [ "$(grep -c ' key ' "$work/rec.dem")" = 1 ] || { cat "$work/rec.dem"; fail "keys given to the page reached the game"; }
    echo "ok"
    ;;

game_first_start)
    # No velmora.cfg yet: someone at the window sees the page before the
    # title.  F1 then closes it and Escape ends the game; without the page,
    # F1 would open it and Escape only close it again.
    need_display
    rm -f "$work/root/velmora.cfg"
    game first
    pid=$last_pid
    win=$(window_of "$pid") || fail "no window appeared"
    sleep 1
    press_key "$win" F1
    sleep 1
    press_key "$win" Escape
    finish "$pid" || fail "still running after F1 and Escape: the page was not up on the first start"
    [ "$status" = 0 ] || fail "exit status $status"
    # A run that counts its frames or writes a trace is no one's first
    # look: the page stays away and the run ends by itself.
    rm -f "$work/root/velmora.cfg"
    game counted --frames 90 --trace "$work/trace.jsonl"
    finish "$last_pid" || fail "a first start with --frames 90 did not end"
    [ "$status" = 0 ] || fail "exit status $status"
    [ "$(grep -c '"k":"frame"' "$work/trace.jsonl")" = 90 ] || fail "not 90 frames in the trace"
    echo "ok"
    ;;

game_scale_click)
    need_display
    game first --scale 2 --record "$work/rec.dem"
    pid=$last_pid
    win=$(window_of "$pid") || fail "no window appeared"
    [ "$(size_of "$win")" = "1280x960" ] || fail "client area is $(size_of "$win") at scale 2"
    sleep 0.5
    # Window pixel (201, 101) is game pixel (100, 50) at scale 2.
    xdotool mousemove --window "$win" 201 101
    sleep 0.3
    xdotool click 1
    sleep 0.3
    # The wheel: two notches forward, one back; 120 a notch.
    for b in 4 4 5; do xdotool click $b; sleep 0.3; done
    # The window moved under a pointer that stays put: window pixel
    # (161, 81) now, game pixel (80, 40).
    x0=$(xwininfo -id "$win" | awk '/Absolute upper-left X/ {print $4}')
    y0=$(xwininfo -id "$win" | awk '/Absolute upper-left Y/ {print $4}')
    xdotool windowmove "$win" $((x0 + 40)) $((y0 + 20))
    sleep 0.3
    # Outside the window the pointer is still reported, in game pixels.
    left=$(xwininfo -id "$win" | awk '/Absolute upper-left X/ {print $4}')
    top=$(xwininfo -id "$win" | awk '/Absolute upper-left Y/ {print $4}')
    xdotool mousemove 0 0
    sleep 0.3
    press_key "$win" Escape
    finish "$pid" || fail "still running after Escape"
    [ "$status" = 0 ] || fail "exit status $status"
    expect_line() {
        grep -Eq "^[0-9]+ $1\$" "$work/rec.dem" || { cat "$work/rec.dem"; fail "$2"; }
    }
    expect_line '100 50 1 0' "no frame with the left button held at (100, 50)"
    expect_line '100 50 0 0' "the button never shows released at (100, 50)"
    expect_line '100 50 0 240' "two notches forward do not give a wheel of 240"
    expect_line '100 50 0 120' "a notch back does not give a wheel of 120"
    expect_line '80 40 0 120' "the window moved under the pointer, which is not at (80, 40)"
    # Screen (0, 0) lies left of and above the window: floor(-left / 2).
    ox=$(( -left / 2 - ( -left % 2 != 0 ) )) oy=$(( -top / 2 - ( -top % 2 != 0 ) ))
    expect_line "$ox $oy 0 120" "the pointer outside the window is not at ($ox, $oy)"
    echo "ok"
    ;;

game_sizes)
    # The first start picks the largest whole scale that fits the screen
    # (where that is 1, the largest in steps of 1/4) and centres the window (no window manager here: no frame); --scale too
    # large is lowered with one line.  Every screen is an X server of its own.
    need_display
    while read -r screen args want place lowered; do
        own_display "$screen"
        # No size kept: the size of a first start (a file there, so that
        # the rules page of the very first start stays away).
        echo "scaling = smooth" >"$work/root/velmora.cfg"
        a=${args//:/ }
        [ "$args" = - ] && a=""
        # shellcheck disable=SC2086
        game "sizes-$screen" $a --frames 60
        pid=$last_pid
        win=$(window_of "$pid") || fail "$screen: no window appeared"
        [ "$(size_of "$win")" = "$want" ] || fail "$screen $args: client area $(size_of "$win"), not $want"
        [ "$(place_of "$win")" = "$place" ] || fail "$screen $args: placed at $(place_of "$win"), not $place"
        finish "$pid" || fail "$screen: still running"
        [ "$status" = 0 ] || fail "$screen: exit status $status"
        n=$(grep -c 'does not fit the screen' "$work/sizes-$screen.err")
        [ "$n" = "$lowered" ] || fail "$screen $args: $n lines about the scale, not $lowered"
        [ "$(cfg width)x$(cfg height)" = "$want" ] || fail "$screen: velmora.cfg keeps $(cfg width)x$(cfg height)"
        kill "${started[-1]}" 2>/dev/null
    done <<'SCREENS'
1366x768  -        960x720   203,24   0
1024x600  -        800x600   112,0    0
1920x1080 -        1280x960  320,60   0
3840x2160 -        2560x1920 640,120  0
1024x768  --scale:2 640x480  192,144  1
1920x1080 --scale:1 640x480  640,300  0
SCREENS
    echo "ok"
    ;;

game_remembered)
    # A second start opens at the size the first ended with; fullscreen is
    # remembered too, and F11 brings the window back to its own size.  A
    # broken file is the defaults, never an error.  Headless runs leave the
    # file alone.
    need_display
    # Not the first start (that shows the rules page), nothing kept yet.
    echo "scaling = smooth" >"$work/root/velmora.cfg"
    game first --scale 1
    pid=$last_pid
    win=$(window_of "$pid") || fail "no window appeared"
    xdotool windowsize "$win" 900 700
    for _ in $(seq 50); do [ "$(size_of "$win")" = 900x700 ] && break; sleep 0.1; done
    sleep 0.3
    press_key "$win" Escape
    finish "$pid" || fail "the first run is still running"
    [ "$(cfg width)x$(cfg height)" = 900x700 ] || { cat "$work/root/velmora.cfg"; fail "velmora.cfg does not keep 900x700"; }
    [ "$(cfg fullscreen)" = 0 ] || fail "velmora.cfg says fullscreen"
    game second
    pid=$last_pid
    win=$(window_of "$pid") || fail "no window the second time"
    [ "$(size_of "$win")" = 900x700 ] || fail "the second start opened at $(size_of "$win"), not 900x700"
    press_key "$win" Escape
    finish "$pid" || fail "the second run is still running"

    before=$(cat "$work/root/velmora.cfg")
    env -u DISPLAY "$velmora" --headless --root "$work/root" --frames 5 >/dev/null 2>&1 ||
        fail "a headless run failed"
    [ "$(cat "$work/root/velmora.cfg")" = "$before" ] || fail "a headless run changed velmora.cfg"

    printf 'width = 9000000\nheight = purple\n\x00\xff\xfe garbage = =\n' >"$work/root/velmora.cfg"
    game broken --scale 1
    pid=$last_pid
    win=$(window_of "$pid") || fail "no window with a broken velmora.cfg"
    [ "$(size_of "$win")" = 640x480 ] || fail "a broken file gave $(size_of "$win")"
    sleep 0.5
    [ -z "$(boxes_besides "$win")" ] || fail "a broken velmora.cfg brought up a box"
    press_key "$win" Escape
    finish "$pid" || fail "still running with a broken velmora.cfg"
    [ "$status" = 0 ] || fail "exit status $status with a broken velmora.cfg"
    grep -qi "cfg" "$work/broken.err" && fail "a broken velmora.cfg was complained about"
    [ "$(cfg width)x$(cfg height)" = 640x480 ] || fail "the broken file was not written anew"
    echo "ok"
    ;;

game_letterbox)
    # Resized by hand (as a window manager would), the picture stays 4:3,
    # centred: the pointer over the title's Play item (game pixel 300, 280)
    # at its scaled place is at (300, 280), over a bar outside the picture,
    # and a click there at the last size starts a match.
    need_display
    game first --scale 1 --record "$work/rec.dem" --trace "$work/trace.jsonl"
    pid=$last_pid
    win=$(window_of "$pid") || fail "no window appeared"
    xdotool windowfocus --sync "$win" 2>/dev/null
    expected=""
    while read -r w h; do
        xdotool windowsize "$win" "$w" "$h"
        for _ in $(seq 50); do [ "$(size_of "$win")" = "${w}x$h" ] && break; sleep 0.1; done
        [ "$(size_of "$win")" = "${w}x$h" ] || fail "the window did not take ${w}x$h"
        sleep 0.3
        # The picture's place: as large as 4:3 allows, centred.
        read -r rx ry rw rh < <(python3 -c "
w, h = $w, $h
if w * 480 <= h * 640: pw, ph = w, w * 3 // 4
else: pw, ph = h * 4 // 3, h
print((w - pw) // 2, (h - ph) // 2, pw, ph)")
        # The middle of game pixel (300, 280), and 3 pixels into a bar.
        px=$((rx + (600 * rw + rw) / 1280)) py=$((ry + (560 * rh + rh) / 960))
        xdotool mousemove --window "$win" "$px" "$py"
        sleep 0.3
        if [ "$rx" -gt 3 ]; then
            xdotool mousemove --window "$win" $((rx - 3)) "$py"
            bar=$(python3 -c "print(((-3) * 640) // $rw)")
            expected+="$bar 280;"
        elif [ "$ry" -gt 3 ]; then
            xdotool mousemove --window "$win" "$px" $((ry - 3))
            bar=$(python3 -c "print(((-3) * 480) // $rh)")
            expected+="300 $bar;"
        fi
        sleep 0.3
    done <<'SIZES'
1000 600
800 900
1280 960
1500 1000
SIZES
    # Back on Play, and a click.
    xdotool mousemove --window "$win" "$px" "$py"
    sleep 0.3
    xdotool click 1
    sleep 1.5
    press_key "$win" Escape
    finish "$pid" || fail "still running after Escape"
    [ "$status" = 0 ] || fail "exit status $status"
    on_play=$(grep -cE '^[0-9]+ 300 280 0 0$' "$work/rec.dem")
    [ "$on_play" -ge 4 ] || { cat "$work/rec.dem"; fail "the pointer was on Play at $on_play of the sizes, not all 4"; }
    IFS=';' read -ra bars <<<"$expected"
    for b in "${bars[@]}"; do
        grep -qE "^[0-9]+ $b 0 0\$" "$work/rec.dem" || { cat "$work/rec.dem"; fail "no frame with the pointer over the bar at ($b)"; }
    done
    grep -qE '^[0-9]+ 300 280 1 0$' "$work/rec.dem" || fail "the click on Play was not at (300, 280)"
    first_scene=$(grep -m1 '"k":"frame"' "$work/trace.jsonl" | sed -n 's/.*"scene":\(-\?[0-9]*\).*/\1/p')
    last_scene=$(grep '"k":"frame"' "$work/trace.jsonl" | tail -n1 | sed -n 's/.*"scene":\(-\?[0-9]*\).*/\1/p')
    [ -n "$first_scene" ] && [ "$last_scene" != "$first_scene" ] ||
        fail "the click on Play did not leave the title (scene $first_scene to $last_scene)"
    echo "ok"
    ;;

desktop_openbox)
    # Under a real window manager, on an X server of the test's own: the
    # title and icon, the window centred frame and all, F11 fills the screen
    # and gives the window back, minimising freezes the game and restoring
    # resumes it, Alt+F4 ends it with user.dat written.
    need_display
    command -v openbox >/dev/null || skip "openbox is not installed (tools/setup.sh --tests installs it)"
    command -v xprop >/dev/null || skip "xprop is not installed (x11-utils)"
    own_display 1920x1080
    openbox --sm-disable >"$work/openbox.out" 2>"$work/openbox.log" &
    started+=("$!")
    for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done
    sleep 1   # named before it manages windows
    echo "scaling = smooth" >"$work/root/velmora.cfg"
    game first --trace "$work/trace.jsonl" --record "$work/rec.dem"
    pid=$last_pid
    win=$(window_of "$pid") || fail "no window appeared"
    # On a loaded machine the window manager may frame, size and place the
    # window a moment after it is first seen: each check waits (5 s at most)
    # for it to settle before it fails.
    settled() {
        for _ in $(seq 50); do "$@" && return 0; sleep 0.1; done
        "$@"
    }
    titled() { [ "$(title_of "$win")" = "Velmora" ]; }
    iconed() { xprop -id "$win" _NET_WM_ICON | grep -q 'Icon (64 x 64)'; }
    sized() { [ "$(size_of "$win")" = 1280x960 ]; }
    # _NET_FRAME_EXTENTS: left, right, top, bottom.
    framed() {
        read -r l r t b < <(xprop -id "$win" _NET_FRAME_EXTENTS | sed -n 's/.*= //; s/,//gp')
        [ -n "${b:-}" ] || return 1
        want="$(( (1920 - 1280 - l - r) / 2 + l )),$(( (1080 - 960 - t - b) / 2 + t ))"
        [ "$(place_of "$win")" = "$want" ]
    }
    settled titled || fail "title is \"$(title_of "$win")\""
    settled iconed || fail "no 64 x 64 icon on the window"
    settled sized || fail "client area $(size_of "$win") on 1920 x 1080, not 1280x960"
    settled framed || fail "placed at $(place_of "$win"), not ${want:-?} (frame ${l:-?} ${r:-?} ${t:-?} ${b:-?})"
    # fullscreen_and_back WHERE: F11 fills the screen, F11 again gives the
    # window back; WHERE goes into the words of a failure.
    fullscreen_and_back() {
        press_key "$win" F11
        for _ in $(seq 50); do [ "$(size_of "$win")" = 1920x1080 ] && break; sleep 0.1; done
        [ "$(size_of "$win")" = 1920x1080 ] || fail "F11$1 gave $(size_of "$win"), not the whole screen"
        press_key "$win" F11
        for _ in $(seq 50); do [ "$(size_of "$win")" = 1280x960 ] && break; sleep 0.1; done
        [ "$(size_of "$win")" = 1280x960 ] || fail "F11 again$1 gave $(size_of "$win"), not the window back"
    }
    fullscreen_and_back ""
    # The same with the rules page up; Escape then closes the page.
    press_key "$win" F1
    sleep 0.3
    fullscreen_and_back " on the rules page"
    press_key "$win" Escape
    sleep 0.3
    # Minimised, no frame runs; restored, they go on.
    xdotool windowminimize --sync "$win" 2>/dev/null || xdotool windowminimize "$win"
    sleep 0.5
    before=$(stat -c %s "$work/trace.jsonl.partial")
    sleep 1
    after=$(stat -c %s "$work/trace.jsonl.partial")
    [ "$before" = "$after" ] || fail "frames ran while minimised ($before -> $after bytes)"
    xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowactivate "$win"
    sleep 1
    again=$(stat -c %s "$work/trace.jsonl.partial")
    [ "$again" -gt "$after" ] || fail "frames did not go on once restored"
    # Another program's window takes the focus (moved off the corner the
    # clicks go to); a click on the game's window (game pixel 20, 20 at
    # scale 2) both brings it back and counts.
    start other "$picture" --root "$work/picroot"
    other=$(window_of "$last_pid") || fail "the other window did not appear"
    xdotool windowmove --sync "$other" 1270 590 2>/dev/null || xdotool windowmove "$other" 1270 590
    xdotool windowactivate --sync "$other" 2>/dev/null || xdotool windowactivate "$other"
    sleep 0.5
    xdotool mousemove --window "$win" 41 41
    sleep 0.3
    xdotool click 1
    sleep 0.5
    # A button held while the pointer leaves the window and let go outside
    # is seen let go.
    xdotool mousemove --window "$win" 81 81 mousedown 1
    sleep 0.3
    xdotool mousemove 5 5
    sleep 0.3
    xdotool mouseup 1
    sleep 0.5
    rm -f "$work/root/user.dat"
    press_key "$win" alt+F4
    finish "$pid" || fail "still running 15 s after Alt+F4"
    [ "$status" = 0 ] || fail "exit status $status after Alt+F4"
    [ -s "$work/root/user.dat" ] || fail "user.dat not written after Alt+F4"
    grep -qE '^[0-9]+ 20 20 1 0$' "$work/rec.dem" || { cat "$work/rec.dem"; fail "the click that activated the window did not count"; }
    grep -qE '^[0-9]+ -[0-9]+ -[0-9]+ 1 0$' "$work/rec.dem" || { cat "$work/rec.dem"; fail "the held button was not seen outside the window"; }
    grep -qE '^[0-9]+ -[0-9]+ -[0-9]+ 0 0$' "$work/rec.dem" || { cat "$work/rec.dem"; fail "the release outside the window was not seen"; }
    echo "ok"
    ;;

desktop_weston)
    # A smoke test under Wayland: weston with its x11 backend on an X server
    # of the test's own (its headless backend has no seat, and SDL 2.26
    # crashes there).  The game starts, draws (a screenshot of the windowed
    # run), and ends on the session's close request with user.dat written.
    # The renderer is the automatic choice: with no GPU that is software,
    # which presents through an SDL renderer here (no window surface).
    need_display
    own_weston 1280x1024
    echo "scaling = smooth" >"$work/root/velmora.cfg"
    rm -f "$work/root/user.dat"
    start_under_weston wayland "$work/wayland.png" "$velmora" --root "$work/root" --verbose \
        --screenshot "30:$work/wayland.png"
    kill -0 "$pid" 2>/dev/null || fail "the game ended by itself under weston"
    kill -TERM "$pid"
    finish "$pid" || fail "still running 15 s after the close request"
    [ "$status" = 0 ] || fail "exit status $status after the close request"
    [ -s "$work/root/user.dat" ] || fail "user.dat not written"
    [ "$(cfg scaling)" = smooth ] || fail "velmora.cfg not written at the end"
    echo "ok"
    ;;

desktop_weston_sharp)
    # Under Wayland the software renderer presents through SDL's renderer
    # (no window surface): fullscreen at 1440 x 1080, a scale of 2.25, the
    # picture is as sharp there as in the window surface.  Weston's own
    # X window shows its output, the game's alone; the pointer is put where
    # its sprite is left out of the comparison (weston draws it at 0,0 until
    # the pointer enters its window).
    need_display
    own_weston 1440x1080 1600x1200
    weston_x=
    for _ in $(seq 100); do
        weston_x=$(xdotool search --onlyvisible --classname '^weston' 2>/dev/null | head -n1)
        [ -n "$weston_x" ] && break
        sleep 0.1
    done
    [ -n "$weston_x" ] || fail "weston's X window was not found"
    printf 'fullscreen = 1\nscaling = smooth\n' >"$work/picroot/velmora.cfg"
    shot=$work/weston-sharp.png
    start_under_weston weston-sharp "$shot" "$picture" --root "$work/picroot" --renderer software --verbose \
        --frames 360 --screenshot "5:$shot"
    # Weston takes the pointer when it enters its window: from outside.
    xdotool mousemove 1590 1190
    sleep 0.2
    xdotool mousemove --window "$weston_x" 1300 1000
    sleep 1   # more frames presented, the pointer drawn where it was sent
    kill -0 "$pid" 2>/dev/null || fail "the picture program ended before its window was read"
    "$xtool" grab "$weston_x" "$work/grab.ppm" || fail "cannot read weston's window"
    finish "$pid" || fail "still running 15 s after its last frame"
    [ "$status" = 0 ] || fail "exit status $status"
    "$check" sharp "$shot" "$work/grab.ppm" 1280,980,80,80 || fail "the picture under weston is not sharp"
    echo "ok"
    ;;

picture_windowed)
    need_display
    env -u DISPLAY "$picture" --headless --root "$work/picroot" --frames 5 \
        --screenshot "5:$work/headless.png" >"$work/pic.out" 2>"$work/pic.err" ||
        fail "picture program failed headless"
    start window "$picture" --root "$work/picroot" --scale 2 --screenshot "5:$work/window.png"
    pid=$last_pid
    win=$(window_of "$pid") || fail "no window appeared"
    [ "$(size_of "$win")" = "1280x960" ] || fail "client area is $(size_of "$win") at scale 2"
    for _ in $(seq 100); do [ -s "$work/window.png" ] && break; sleep 0.1; done
    [ -s "$work/window.png" ] || fail "no windowed screenshot"
    sleep 0.5   # a few more frames presented
    "$xtool" grab "$win" "$work/grab.ppm" || fail "cannot read the window"
    press_key "$win" Escape
    finish "$pid" || fail "still running after Escape"
    [ "$status" = 0 ] || fail "exit status $status"
    "$check" expect "$work/window.png" || fail "windowed picture"
    "$check" compare "$work/headless.png" "$work/window.png" || fail "headless and windowed differ"
    "$check" window "$work/window.png" "$work/grab.ppm" 2 || fail "the window does not show the picture"
    echo "ok"
    ;;

picture_sharp)
    # Between whole scales each picture pixel is a flat block of its own
    # colour in both renderers (GL on the X server's own, Mesa's llvmpipe
    # under Xvfb): at 2.25 and 4.5 every window pixel whose footprint lies
    # inside one picture pixel has that pixel's colour exactly.
    need_display
    for screen in 1440x1080 2880x2160; do
        own_display "$screen"
        xvfb_pid=${started[-1]}
        for renderer in software gl; do
            printf 'width = %s\nheight = %s\nscaling = smooth\n' "${screen%x*}" "${screen#*x}" \
                >"$work/picroot/velmora.cfg"
            shot=$work/sharp-$renderer-$screen.png
            start "sharp-$renderer-$screen" "$picture" --root "$work/picroot" --renderer "$renderer" --verbose \
                --screenshot "5:$shot"
            pid=$last_pid
            win=$(window_of "$pid") || fail "$renderer at $screen: no window appeared"
            [ "$(size_of "$win")" = "$screen" ] || fail "$renderer: client area $(size_of "$win"), not $screen"
            for _ in $(seq 100); do [ -s "$shot" ] && break; sleep 0.1; done
            [ -s "$shot" ] || fail "$renderer at $screen: no screenshot"
            sleep 0.5   # a few more frames presented
            "$xtool" grab "$win" "$work/grab.ppm" || fail "cannot read the window"
            press_key "$win" Escape
            finish "$pid" || fail "$renderer at $screen: still running after Escape"
            [ "$status" = 0 ] || fail "$renderer at $screen: exit status $status"
            grep -q "renderer: $renderer" "$work/sharp-$renderer-$screen.err" ||
                fail "$renderer at $screen: another renderer drew"
            "$check" sharp "$shot" "$work/grab.ppm" || fail "$renderer at $screen: not sharp"
        done
        kill "$xvfb_pid" 2>/dev/null
    done
    echo "ok"
    ;;

*)
    echo "unknown case $case_name"
    exit 2
    ;;
esac
exit 0
