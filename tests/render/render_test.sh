#!/usr/bin/env bash
# render_test.sh CASE VELMORA PICTURE CHECK XTOOL BUILD_DIR SOURCE_DIR
#
# The two renderers against each other and against what the pictures must
# show: the test picture of tests/window and frames of seeded demos, drawn
# headless by the software renderer and by GL (Mesa's, offscreen), and the
# GL renderer in a real window.  Exit 0 pass, 1 fail, 77 skipped.
set -uo pipefail

case_name=$1 velmora=$2 picture=$3 check=$4 xtool=$5 build=$6 source=$7

. "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"
scratch render
mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR=$work/run
# The picture program's root: its picture only, so that what a run writes
# beside it (settings, records) stays in the scratch folder.
pictures=$work/pictures
mkdir "$pictures"
cp "$source/tests/window/data/picture.png" "$pictures/picture.png"


# fresh_root NAME: a root holding only data.bin, so each run starts from no
# user.dat (an earlier run's volumes would change the picture).
fresh_root() {
    rm -rf "$work/$1"
    mkdir "$work/$1"
    ln -s "$build/data.bin" "$work/$1/data.bin"
    echo "$work/$1"
}

# The frames: the title fading in and live, the options, the deal, chosen
# cards, the commit's turn-overs, a combo banner, a burst, a result plate,
# the table late in a match, and the fade back to the title.
FRAMES="title-menu:20 title-menu:62 options-40-70:95 three-rounds:300 three-rounds:352
three-rounds:413 full-house:472 three-rounds:561 three-rounds:654 three-rounds:1427
return-to-title:772"

# shoot RENDERER: every frame above into $work/RENDERER-DEMO-N.png.
shoot() {
    local r=$1 demo args last f n
    for demo in $(echo "$FRAMES" | tr ' ' '\n' | cut -d: -f1 | sort -u); do
        args=() last=0
        for f in $(echo "$FRAMES" | tr ' ' '\n' | grep "^$demo:"); do
            n=${f#*:}
            args+=(--screenshot "$n:$work/$r-$demo-$n.png")
            [ "$n" -gt "$last" ] && last=$n
        done
        env -u DISPLAY "$velmora" --headless --renderer "$r" --root "$(fresh_root "root-$r")" \
            --replay "$source/tools/gallery/$demo.dem" --frames "$last" "${args[@]}" \
            >"$work/$r-$demo.out" 2>"$work/$r-$demo.err" || fail "$r run of $demo failed"
    done
}

case $case_name in

picture_agree)
    for r in software gl; do
        env -u DISPLAY "$picture" --headless --renderer "$r" --root "$pictures" --frames 3 \
            --screenshot "3:$work/$r.png" >"$work/$r.out" 2>"$work/$r.err" ||
            fail "picture program failed headless with --renderer $r"
        "$check" expect "$work/$r.png" || fail "the $r picture"
    done
    "$check" agree "$work/software.png" "$work/gl.png" || fail "the renderers disagree"
    echo "ok"
    ;;

demo_frames_agree)
    shoot software
    shoot gl
    faults=0
    for f in $FRAMES; do
        name=${f/:/-}
        echo -n "$name: "
        "$check" agree "$work/software-$name.png" "$work/gl-$name.png" || faults=$((faults + 1))
    done
    [ "$faults" = 0 ] || fail "$faults frames disagree"
    echo "ok"
    ;;

headless_without_gl)
    # A headless screenshot needs no GL at all: no EGL, no Mesa driver, no
    # LLVM is loaded, and the choice is said once.
    LD_DEBUG=files env -u DISPLAY "$velmora" --headless --verbose --root "$(fresh_root root)" \
        --frames 5 --screenshot "5:$work/shot.png" >"$work/run.out" 2>"$work/run.err" ||
        fail "headless screenshot failed"
    [ -s "$work/shot.png" ] || fail "no screenshot"
    loaded=$(grep -oE 'file=[^ ]*(EGL|_dri|dri_gbm|LLVM|gallium)[^ ]*' "$work/run.err" | sort -u)
    [ -z "$loaded" ] || fail "headless run loaded $loaded"
    said=$(grep -c '^velmora: renderer:' "$work/run.err")
    [ "$said" = 1 ] || fail "the renderer was said $said times"
    grep -qx 'velmora: renderer: software (headless)' "$work/run.err" ||
        fail "not the software renderer: $(grep 'renderer:' "$work/run.err")"
    # Without --verbose nothing is said.
    env -u DISPLAY "$velmora" --headless --root "$(fresh_root root)" --frames 5 \
        --screenshot "5:$work/quiet.png" >"$work/quiet.out" 2>"$work/quiet.err"
    ! grep -q 'renderer' "$work/quiet.err" || fail "renderer said without --verbose"
    # A renderer that does not exist is a bad command line.
    "$velmora" --headless --renderer vulkan --frames 1 >"$work/bad.out" 2>"$work/bad.err"
    status=$?
    [ "$status" = 2 ] || fail "--renderer vulkan exits $status, not 2"
    [ "$(wc -l <"$work/bad.err")" = 1 ] && grep -q -- '--renderer' "$work/bad.err" ||
        fail "--renderer vulkan: $(cat "$work/bad.err")"
    echo "ok"
    ;;

windowed_gl)
    # The GL renderer in a real window at scale 2: the picture it reads
    # back is right, and the window shows it as 2 x 2 blocks.
    [ -n "${DISPLAY:-}" ] || skip "DISPLAY is not set (the project's test command runs these under xvfb-run)"
    command -v xdotool >/dev/null || skip "xdotool is not installed (tools/setup.sh installs it)"
    [ -n "$xtool" ] || skip "velmora_xtool was not built (no X11 development files)"
    xdotool getdisplaygeometry >/dev/null 2>&1 || skip "cannot reach the X server $DISPLAY"
    "$picture" --renderer gl --verbose --root "$pictures" --scale 2 --screenshot "5:$work/window.png" \
        >"$work/window.out" 2>"$work/window.err" &
    pid=$!
    started=("$pid")
    win=
    for _ in $(seq 150); do
        win=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n1)
        [ -n "$win" ] && break
        kill -0 "$pid" 2>/dev/null || fail "the picture program ended"
        sleep 0.1
    done
    [ -n "$win" ] || fail "no window appeared"
    for _ in $(seq 150); do [ -s "$work/window.png" ] && break; sleep 0.1; done
    [ -s "$work/window.png" ] || fail "no windowed screenshot"
    sleep 0.5   # a few more frames presented
    "$xtool" grab "$win" "$work/grab.ppm" || fail "cannot read the window"
    xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
    xdotool key Escape
    finish "$pid"
    started=()
    [ "$status" = 0 ] || fail "exit status $status"
    grep -q '^velmora: renderer: gl' "$work/window.err" || fail "not drawn by GL"
    "$check" expect "$work/window.png" || fail "windowed GL picture"
    "$check" window "$work/window.png" "$work/grab.ppm" 2 || fail "the window does not show the picture"
    echo "ok"
    ;;

*)
    echo "unknown case $case_name"
    exit 2
    ;;
esac
exit 0
