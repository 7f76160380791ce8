# shellcheck shell=bash
# wine.sh -- sourced by the Windows tests after tests/lib.sh: the Windows
# build and a Wine prefix to run it in.
#
#   WINDOWS_BUILD       the build folder of ./windows.sh (build-windows/)
#   $dist               its portable folder, Velmora/
#   wine_prefix NAME    makes (once) and uses the prefix NAME under
#                       $WINDOWS_BUILD/wine/, with a wineserver of its own;
#                       two tests never make one prefix at once
#   win PATH            PATH as Windows names it (Z:\...)
#   run_exe ARGS...     velmora.exe ARGS under Wine
set -uo pipefail

: "${WINDOWS_BUILD:?}"
dist=$WINDOWS_BUILD/dist/Velmora
[ -f "$dist/velmora.exe" ] || skip "no Windows build in $WINDOWS_BUILD (./windows.sh build made none)"
need wine wine
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64

wine_prefix() {
    export WINEPREFIX=$WINDOWS_BUILD/wine/$1
    mkdir -p "$WINDOWS_BUILD/wine"
    (
        flock 9
        if [ ! -f "$WINEPREFIX/.ready" ]; then
            rm -rf "$WINEPREFIX"
            wineboot -i >/dev/null 2>&1
            wineserver -w
            touch "$WINEPREFIX/.ready"
        fi
    ) 9>"$WINDOWS_BUILD/wine/$1.lock"
}

win() { echo "Z:${1//\//\\}"; }

run_exe() { wine "$dist/velmora.exe" "$@"; }
