# lib.sh -- shared by the packaging tests: the scratch folder and verdicts of
# tests/lib.sh, every check run before the verdict (fail counts, verdict
# ends), and an install of the build tree into a prefix of the scratch folder.
# Sourced with BUILD, CMAKE and VERSION set.  Exit 0 pass, 1 fail, 77 skipped.
. "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"
scratch package
keep_going=1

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
