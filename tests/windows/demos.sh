#!/usr/bin/env bash
# demos.sh VELMORA SOURCE_DIR
#
# Every demo of the digest files played by the Windows build under Wine and
# by this build: the trace, user.dat, the exit status and the --audio-out
# WAV (music included) byte for byte the same, and a screenshot of each
# the same picture.
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/wine.sh"
velmora=$1 source=$2
scratch windows-demos
wine_prefix demos
keep_going=1
keep_work=${KEEP_WORK:-}
log_files=('*.diff')

soundfont=/usr/share/sounds/sf2/TimGM6mb.sf2
[ -f "$soundfont" ] || skip "no TimGM6mb soundfont (timgm6mb-soundfont)"

one() {   # N DEMO FRAMES USERDAT SIDE
    local n=$1 demo=$2 frames=$3 userdat=$4 side=$5 root=$work/$5-$1
    mkdir -p "$root"
    cp "$dist/data.bin" "$root/data.bin"
    if [ "$userdat" != - ]; then
        printf "$(sed 's/../\\x&/g' <<<"$userdat")" >"$root/user.dat"
    fi
    # The title a moment in, and the middle of a run of known length.
    local more=()
    [ "$frames" != - ] && more=(--frames "$frames" --screenshot "$((frames / 2)):@/shot2.png")
    if [ "$side" = linux ]; then
        VELMORA_SOUNDFONT=$soundfont "$velmora" --headless --root "$root" --replay "$demo" \
            --trace "$root/trace.jsonl" --audio-out "$root/audio.wav" --screenshot "30:$root/shot.png" \
            "${more[@]//@/$root}" >"$root/out" 2>"$root/err"
    else
        run_exe --headless --root "$(win "$root")" --replay "$(win "$demo")" \
            --trace "$(win "$root/trace.jsonl")" --audio-out "$(win "$root/audio.wav")" \
            --screenshot "30:$(win "$root/shot.png")" "${more[@]//@\//$(win "$root")\\}" >"$root/out" 2>"$root/err"
    fi
    echo $? >"$root/status"
}

n=0
cases=()
for folder in tests/demos tests/robust/demos tools/gallery; do
    while read -r demo frames userdat digest extra; do
        case $demo in ''|'#'*) continue ;; esac
        n=$((n + 1))
        cases+=("$n $source/$folder/$demo $frames $userdat")
    done <"$source/$folder/digests"
done
[ "$n" -gt 0 ] || fail "no demos found"

# Both sides a few at a time.
for c in "${cases[@]}"; do
    read -r i demo frames userdat <<<"$c"
    one "$i" "$demo" "$frames" "$userdat" linux &
    one "$i" "$demo" "$frames" "$userdat" windows &
    while [ "$(jobs -rp | wc -l)" -ge 8 ]; do wait -n; done
done
wait

for c in "${cases[@]}"; do
    read -r i demo frames userdat <<<"$c"
    l=$work/linux-$i w=$work/windows-$i name=$(basename "$demo")
    for f in status trace.jsonl user.dat audio.wav shot.png shot2.png; do
        if [ -e "$l/$f" ] || [ -e "$w/$f" ]; then
            cmp -s "$l/$f" "$w/$f" || {
                { echo "$name: $f differs"; cat "$w/err"; } >"$work/$i-$f.diff"
                fail "$name: the Windows build's $f differs from this build's"
            }
        fi
    done
done
echo "$n demos: the same trace, user.dat, status, sound and picture"
verdict
