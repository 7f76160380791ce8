#!/usr/bin/env bash
# manpage.sh BUILD CMAKE VERSION
#
# The installed manual page renders through man -l with every groff warning
# on and none given, carries this version, and describes every option that
# velmora --help lists.
BUILD=$1 CMAKE=$2 VERSION=$3
. "$(dirname "$0")/lib.sh"
need man man-db

prefix=$work/prefix
install_prefix "$prefix"
page=$prefix/share/man/man6/velmora.6.gz

gzip -t "$page" 2>/dev/null || fail "velmora.6.gz is not a gzip file"
# A fixed width and locale, so that the line breaks are the same everywhere.
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=w -l "$page" \
    >"$work/page.txt" 2>"$work/page.err"
rc=$?
[ $rc -eq 0 ] || fail "man -l exit status $rc"
[ ! -s "$work/page.err" ] || fail "man -l warned: $(cat "$work/page.err")"
head -n1 "$work/page.txt" | grep -q '^VELMORA(6)' || fail "the page does not open with VELMORA(6)"
tail -n1 "$work/page.txt" | grep -q "velmora $VERSION" || fail "the page footer does not say velmora $VERSION"

# Every option of --help has an entry of its own (an indented line that
# starts with it) in the OPTIONS section.
options=$("$prefix/games/velmora" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
[ -n "$options" ] || fail "velmora --help lists no options"
sed -n '/^OPTIONS/,/^[A-Z]/p' "$work/page.txt" >"$work/options.txt"
for opt in $options; do
    grep -Eq -- "^ +$opt( |$)" "$work/options.txt" || fail "the page has no entry for $opt"
done

verdict
