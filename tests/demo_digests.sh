#!/usr/bin/env bash
# demo_digests.sh VELMORA DATA_BIN SOURCE_DIR [--update]
#
# The quick check of the whole game: every demo of the project replayed
# headless, and the SHA-256 of each run's trace compared with the one written
# in the digest file beside the demos (tests/demos/digests,
# tests/robust/demos/digests, tools/gallery/digests).  A digest file has one
# line per run:
#
#   DEMO  FRAMES  USERDAT  SHA256
#
# FRAMES is the --frames of the run, or - when the demo ends the run itself;
# USERDAT is the user.dat put in the run's root beforehand, in hex, or - for
# none.  The seed is the demo's own.
#
# With --update the digests are written anew from this build instead of
# checked: for a deliberate change of the game's behaviour only, and the
# reason goes in the commit message.
#
# Exit 0 when every trace matches (or the files were updated), 1 when one
# differs or a run fails, 2 on bad arguments or a damaged digest file.
set -uo pipefail

if [ $# -lt 3 ] || [ $# -gt 4 ] || { [ $# = 4 ] && [ "$4" != --update ]; }; then
    echo "usage: demo_digests.sh VELMORA DATA_BIN SOURCE_DIR [--update]" >&2
    exit 2
fi
velmora=$1 data=$2 source=$3 update=${4:-}
folders=(tests/demos tests/robust/demos tools/gallery)

work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-digests.XXXXXX")
trap 'rm -rf "$work"' EXIT

# One run: its trace's digest goes to $work/N.sum, its messages to $work/N.err.
run_one() {
    local n=$1 demo=$2 frames=$3 userdat=$4 root=$work/$1
    mkdir "$root"
    cp "$data" "$root/data.bin"
    if [ "$userdat" != - ]; then
        printf "$(sed 's/../\\x&/g' <<<"$userdat")" >"$root/user.dat"
    fi
    local args=(--headless --root "$root" --replay "$demo" --trace "$work/$n.jsonl")
    [ "$frames" != - ] && args+=(--frames "$frames")
    if "$velmora" "${args[@]}" >/dev/null 2>"$work/$n.err"; then
        sha256sum "$work/$n.jsonl" | cut -d' ' -f1 >"$work/$n.sum"
    else
        echo "exit status $?" >>"$work/$n.err"
    fi
}

# Every run of every digest file, all at once (each takes a fraction of a second).
n=0
declare -a run_folder run_demo run_frames run_userdat run_digest
for folder in "${folders[@]}"; do
    file=$source/$folder/digests
    [ -f "$file" ] || { echo "demo_digests: $folder/digests is missing" >&2; exit 2; }
    while read -r demo frames userdat digest extra; do
        case $demo in ''|'#'*) continue ;; esac
        if [ -z "$digest" ] || [ -n "$extra" ] || [ ! -f "$source/$folder/$demo" ] ||
           ! [[ $frames =~ ^([0-9]+|-)$ ]] || ! [[ $userdat =~ ^([0-9a-f]{2})+$|^-$ ]]; then
            echo "demo_digests: $folder/digests: bad line: $demo $frames $userdat $digest $extra" >&2
            exit 2
        fi
        run_folder[n]=$folder run_demo[n]=$demo run_frames[n]=$frames
        run_userdat[n]=$userdat run_digest[n]=$digest
        run_one "$n" "$source/$folder/$demo" "$frames" "$userdat" &
        n=$((n + 1))
    done <"$file"
done
wait

# Every demo of the folders must have a line: a new demo is checked from its first commit.
status=0
for folder in "${folders[@]}"; do
    for dem in "$source/$folder"/*.dem; do
        name=$(basename "$dem")
        grep -q "^$name " "$source/$folder/digests" || {
            echo "demo_digests: $folder/$name has no line in $folder/digests"
            status=1
        }
    done
done

for ((i = 0; i < n; i++)); do
    what="${run_folder[i]}/${run_demo[i]}"
    if [ ! -f "$work/$i.sum" ]; then
        echo "FAIL $what: the run failed:"
        head -n 5 "$work/$i.err"
        status=1
        continue
    fi
    got=$(cat "$work/$i.sum")
    if [ -n "$update" ]; then
        run_digest[i]=$got
    elif [ "$got" = "${run_digest[i]}" ]; then
        echo "ok   $what"
    else
        echo "FAIL $what: trace $got, expected ${run_digest[i]}"
        status=1
    fi
done

if [ -n "$update" ] && [ "$status" = 0 ]; then
    for folder in "${folders[@]}"; do
        file=$source/$folder/digests
        {
            sed -n '/^#/p' "$file"
            for ((i = 0; i < n; i++)); do
                [ "${run_folder[i]}" = "$folder" ] || continue
                printf '%s %s %s %s\n' "${run_demo[i]}" "${run_frames[i]}" \
                    "${run_userdat[i]}" "${run_digest[i]}"
            done
        } >"$work/digests" && cp "$work/digests" "$file"
        echo "updated $folder/digests"
    done
fi
exit "$status"
