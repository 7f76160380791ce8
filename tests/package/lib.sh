# lib.sh -- shared by the packaging tests: a scratch folder, the verdicts, an
# install of the build tree into a prefix of the scratch folder.
# Sourced with BUILD, CMAKE and VERSION set.  Exit 0 pass, 1 fail, 77 skipped.
set -uo pipefail

work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-package.XXXXXX")
# The prefix is made read-only on purpose; give the write bit back to remove it.
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
skip() { echo "skipped: $*"; exit 77; }
finish() { [ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }; echo "ok"; exit 0; }
need() { command -v "$1" >/dev/null || skip "$1 is not installed (tools/setup.sh installs ${2:-$1})"; }

# install_prefix DIR: cmake --install of the build tree into DIR.
install_prefix() {
    if ! "$CMAKE" --install "$BUILD" --prefix "$1" >"$work/install.log" 2>&1; then
        cat "$work/install.log"
        echo "FAIL: cmake --install into $1"
        exit 1
    fi
}

# The sizes of the hicolor icons the game ships.
icon_sizes=(16 32 48 64 128 256)

# png_size FILE: "W H" from the PNG header (the IHDR chunk at byte 16).
png_size() {
    local b
    b=($(od -An -tu1 -j16 -N8 "$1"))
    [ ${#b[@]} -eq 8 ] || return 1
    echo "$(( (b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3] )) $(( (b[4] << 24) | (b[5] << 16) | (b[6] << 8) | b[7] ))"
}

# check_trace_loads FILE WHAT: every picture, sound and music load in the
# trace succeeded, and there was at least one picture.
check_trace_loads() {
    local trace=$1 what=$2 n bad
    n=$(grep -o '\["tex_load",[^]]*\]' "$trace" | wc -l)
    [ "$n" -gt 0 ] || fail "$what: no tex_load in the trace"
    bad=$(grep -o '\["tex_load",[^]]*,false\]' "$trace")
    [ -z "$bad" ] || fail "$what: pictures that did not load: $bad"
    bad=$(grep -o '\["\(se\|bgm\)_load",[^]]*,-1\]' "$trace")
    [ -z "$bad" ] || fail "$what: sounds that did not load: $bad"
}
