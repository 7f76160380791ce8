#!/usr/bin/env bash
# lintian.sh BUILD CMAKE VERSION CPACK
#
# Makes the .deb from the build tree and has Debian's lintian check it: no
# error.  Warnings and the rest are shown, not counted.
BUILD=$1 CMAKE=$2 VERSION=$3 CPACK=$4
. "$(dirname "$0")/lib.sh"
need lintian
need dpkg-deb dpkg

arch=$(dpkg --print-architecture)
if ! (cd "$BUILD" && "$CPACK" -G DEB -B "$work/out") >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    fail "cpack -G DEB"
    verdict
fi
deb=$work/out/velmora_${VERSION}_$arch.deb
[ -f "$deb" ] || { ls "$work/out"; fail "no $(basename "$deb")"; verdict; }

# lintian exits non-zero on errors; its tags are read all the same.
lintian --no-cfg --display-level '>=warning' "$deb" >"$work/lintian.out" 2>"$work/lintian.err"
cat "$work/lintian.out"
grep -q . "$work/lintian.err" && { echo "--- lintian's own messages"; cat "$work/lintian.err"; }
errors=$(grep -c '^E: ' "$work/lintian.out")
[ "$errors" -eq 0 ] || fail "lintian reports $errors error(s)"
grep -q '^E: \|^W: \|^I: \|^N: ' "$work/lintian.out" || grep -q . "$work/lintian.out" ||
    echo "lintian: no tags"
verdict
