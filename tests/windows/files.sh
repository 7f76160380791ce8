#!/usr/bin/env bash
# files.sh VELMORA SOURCE_DIR
#
# The Windows build's files under Wine: a root whose name is not ASCII, a
# second save of the records replacing the first, the libraries' licences
# in the download, a bad command line, and
# the records lock turning away a second run on the same records while the
# first plays.
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/wine.sh"
velmora=$1 source=$2
scratch windows-files
wine_prefix files
demo=$source/tests/demos/first-round.dem

# Runs the demo headless in ROOT on both builds; the Windows run's trace,
# user.dat and status must be this build's.
both() {   # ROOT TAG
    local root=$1 tag=$2
    mkdir -p "$root" "$work/linux-$tag"
    cp "$dist/data.bin" "$root/"
    [ -f "$root/user.dat" ] && cp "$root/user.dat" "$work/linux-$tag/"
    cp "$dist/data.bin" "$work/linux-$tag/"
    "$velmora" --headless --root "$work/linux-$tag" --replay "$demo" --frames 1000 \
        --trace "$work/linux-$tag.jsonl" >/dev/null 2>"$work/linux-$tag.err"
    echo $? >"$work/linux-$tag.status"
    run_exe --headless --root "$(win "$root")" --replay "$(win "$demo")" --frames 1000 \
        --trace "$(win "$work/windows-$tag.jsonl")" >/dev/null 2>"$work/windows-$tag.err"
    echo $? >"$work/windows-$tag.status"
    cmp -s "$work/linux-$tag.status" "$work/windows-$tag.status" || fail "$tag: exit status $(cat "$work/windows-$tag.status")"
    cmp -s "$work/linux-$tag.jsonl" "$work/windows-$tag.jsonl" || fail "$tag: the trace differs from this build's"
    cmp -s "$work/linux-$tag/user.dat" "$root/user.dat" || fail "$tag: user.dat differs from this build's"
}

# A root named in Cyrillic, Greek and with an accent: the records land in
# it, under that name, and no "?" folder appears beside it.
uroot=$work/Вельмора-Ελ-é
both "$uroot" unicode
[ -f "$uroot/user.dat" ] || fail "no user.dat in $uroot"
ls "$work" | grep -q '?' && fail "a folder named with '?' appeared: $(ls "$work")"

# The second run saves over the first one's records: the file is replaced
# (rename() of Windows' C runtime would refuse), nothing is left beside it.
both "$uroot" second
grep -q '\["file_write","user.dat",18\]' "$work/windows-second.jsonl" || fail "the second save did not write user.dat"
leftover=$(ls "$uroot" | grep '\.tmp' || true)
[ -z "$leftover" ] || fail "left beside the records: $leftover"

# Every library the download ships comes with its licence, whether the
# libraries were built for this build or found cached.
while read -r pkg _; do
    [ -s "$dist/licences/$pkg.txt" ] || fail "the download has no licence of $pkg"
done <"$dist/licences/library-versions.txt"

# The portable copy with no --root: the records beside its program, in a
# folder that can be written.
portable=$work/portable
cp -r "$dist" "$portable"
timeout 60 wine "$portable/velmora.exe" --headless --replay "$(win "$demo")" --frames 1000 >/dev/null 2>"$work/portable.err" ||
    fail "the portable copy failed"
[ -s "$portable/user.dat" ] || fail "the portable copy kept no records beside its program"

# A bad command line: one line on standard error (sent to a file here, so
# no message box), status 2.
timeout 60 wine "$dist/velmora.exe" --frames many >/dev/null 2>"$work/bad.err"
status=$?
[ "$status" = 2 ] || fail "a bad command line ended with status $status, not 2"
grep -q "^velmora: .*(try --help)" "$work/bad.err" || fail "a bad command line did not say why"

# A run that goes on for minutes holds the records; a second run on them is
# turned away at once with status 1 and writes nothing.
lroot=$work/locked
mkdir -p "$lroot"
cp "$dist/data.bin" "$lroot/"
run_exe --headless --root "$(win "$lroot")" --frames 100000000 >/dev/null 2>"$work/first.err" &
started+=($!)
for _ in $(seq 100); do
    [ -f "$lroot/user.dat.lock" ] && break
    sleep 0.1
done
sleep 1
timeout 60 wine "$dist/velmora.exe" --headless --root "$(win "$lroot")" --frames 10 >/dev/null 2>"$work/second.err"
status=$?
[ "$status" = 1 ] || fail "a second run on the same records ended with status $status, not 1"
grep -q "another copy of the game is using the records" "$work/second.err" || fail "the second run did not say why"
[ -f "$lroot/user.dat" ] && fail "the refused run (or the first) wrote user.dat early"
wineserver -k 2>/dev/null
echo "ok"
