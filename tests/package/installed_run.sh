#!/usr/bin/env bash
# installed_run.sh BUILD CMAKE VERSION
#
# Installs the build tree into a scratch prefix, makes the prefix read-only
# and plays 600 frames headless from another working folder: the game must
# find its pictures and sounds in PREFIX/share/velmora/data.bin and keep
# user.dat in the user's data folder, never beside the program (even when
# run as root, to whom a read-only folder is still writable).
BUILD=$1 CMAKE=$2 VERSION=$3
. "$(dirname "$0")/lib.sh"

prefix=$work/prefix
install_prefix "$prefix"

# The installed layout, and nothing but data.bin under share/velmora.
expected=(games/velmora share/velmora/data.bin share/applications/velmora.desktop
          share/metainfo/velmora.metainfo.xml share/man/man6/velmora.6.gz
          share/doc/velmora/README.md share/doc/velmora/copyright)
for n in "${icon_sizes[@]}"; do expected+=("share/icons/hicolor/${n}x$n/apps/velmora.png"); done
for f in "${expected[@]}"; do
    [ -f "$prefix/$f" ] || fail "not installed: $f"
done
[ -x "$prefix/games/velmora" ] || fail "games/velmora is not executable"
extra=$(cd "$prefix/share/velmora" && ls -A | grep -vx data.bin)
[ -z "$extra" ] || fail "share/velmora holds more than data.bin: $extra"
out=$("$prefix/games/velmora" --version)
[ "$out" = "velmora $VERSION" ] || fail "--version says \"$out\", not \"velmora $VERSION\""

chmod -R a-w "$prefix"
mkdir "$work/cwd"

# run NAME EXPECTED_USER_DAT ENV...: a headless run from $work/cwd.
run() {
    local name=$1 userdat=$2; shift 2
    local trace=$work/$name.jsonl
    (cd "$work/cwd" && env -u XDG_DATA_HOME "$@" "$prefix/games/velmora" \
        --headless --frames 600 --seed 1 --trace "$trace") >"$work/$name.out" 2>&1
    local rc=$?
    [ $rc -eq 0 ] || { cat "$work/$name.out"; fail "$name: exit status $rc"; return; }
    check_trace_loads "$trace" "$name"
    grep -q '\["file_write","user.dat",18\]' "$trace" || fail "$name: user.dat was not written"
    [ -f "$userdat" ] || fail "$name: no user.dat at $userdat"
    [ -f "$userdat" ] && [ "$(stat -c %s "$userdat")" -eq 18 ] || fail "$name: $userdat is not 18 bytes"
}

# Where user.dat goes: under XDG_DATA_HOME when it is set, else ~/.local/share.
run xdg  "$work/xdg/velmora/user.dat"              HOME="$work/home1" XDG_DATA_HOME="$work/xdg"
run home "$work/home2/.local/share/velmora/user.dat" HOME="$work/home2"

# A second run reads back the file the first one wrote.
grep -q '\["file_read","user.dat",-1\]' "$work/xdg.jsonl" || fail "the first run found a user.dat already"
run again "$work/xdg/velmora/user.dat" HOME="$work/home1" XDG_DATA_HOME="$work/xdg"
grep -q '\["file_read","user.dat",18\]' "$work/again.jsonl" || fail "the second run did not read the 18 bytes back"

strays=$(find "$prefix" "$work/cwd" -name 'user.dat*')
[ -z "$strays" ] || fail "user.dat written beside the program or in the working folder: $strays"

verdict
