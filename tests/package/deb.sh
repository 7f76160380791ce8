#!/usr/bin/env bash
# deb.sh BUILD CMAKE VERSION CPACK
#
# Makes the .deb from the build tree into a scratch folder and reads it back:
# the control fields, the runtime dependencies (every library the program
# links, as dpkg-shlibdeps sees it, is declared at least as new), the files
# and their owners and modes, and a headless run of the program unpacked
# from it.  Installing it into the system is left to a manual check.
BUILD=$1 CMAKE=$2 VERSION=$3 CPACK=$4
. "$(dirname "$0")/lib.sh"
need dpkg-deb dpkg

arch=$(dpkg --print-architecture)
if ! (cd "$BUILD" && "$CPACK" -G DEB -B "$work/out") >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    fail "cpack -G DEB"
    verdict
fi
deb=$work/out/velmora_${VERSION}_$arch.deb
[ -f "$deb" ] || { ls "$work/out"; fail "no $(basename "$deb")"; verdict; }

field() { dpkg-deb -f "$deb" "$1"; }
while read -r name want; do
    got=$(field "$name")
    [ "$got" = "$want" ] || fail "$name is \"$got\", not \"$want\""
done <<FIELDS
Package velmora
Version $VERSION
Architecture $arch
Section games
Priority optional
FIELDS
field Maintainer | grep -Eq '^[^<]+ <[^@>]+@[^>]+>$' || fail "Maintainer \"$(field Maintainer)\" is not NAME <ADDRESS>"
[ "$(field Description | wc -l)" -gt 2 ] || fail "the Description has no extended text"

# Depends as one clause a line.
field Depends | sed 's/, */\n/g' >"$work/depends"
while read -r clause; do
    grep -qx -- "$clause" "$work/depends" || fail "Depends has no clause \"$clause\""
done <<'CLAUSES'
libgl1
libegl1
timgm6mb-soundfont | fluid-soundfont-gm
CLAUSES
# declared NAME: the first clause of Depends that starts with package NAME.
declared() { awk -v n="$1" '$1 == n {print; exit}' "$work/depends"; }
for p in libsdl2-2.0-0 libsdl2-image-2.0-0 libfluidsynth3 libphysfs1; do
    [ -n "$(declared $p)" ] || fail "Depends lacks $p"
done
! grep -q mixer "$work/depends" || fail "Depends names SDL2_mixer, which the game does not use"
# Wayland's title bar and close box.
field Recommends | grep -qw libdecor-0-plugin-1-cairo || fail "Recommends \"$(field Recommends)\" lacks libdecor-0-plugin-1-cairo"

# The files: all under /usr, owned by root, the program 0755, the rest 0644.
dpkg-deb -c "$deb" >"$work/contents"
for f in usr/games/velmora usr/share/velmora/data.bin usr/share/applications/velmora.desktop \
         usr/share/metainfo/velmora.metainfo.xml usr/share/man/man6/velmora.6.gz \
         usr/share/doc/velmora/copyright usr/share/doc/velmora/changelog.gz usr/share/icons/hicolor/256x256/apps/velmora.png; do
    grep -q " \./$f\$" "$work/contents" || fail "the package lacks /$f"
done
outside=$(awk '{print $6}' "$work/contents" | grep -v '^\./usr/' | grep -vx '\./')
[ -z "$outside" ] || fail "files outside /usr: $outside"
owners=$(awk '$2 != "root/root" {print $6}' "$work/contents")
[ -z "$owners" ] || fail "not owned by root: $owners"
grep -q '^-rwxr-xr-x .* \./usr/games/velmora$' "$work/contents" || fail "usr/games/velmora is not 0755"
modes=$(awk '$1 ~ /^-/ && $6 != "./usr/games/velmora" && $1 != "-rw-r--r--" {print $1, $6}' "$work/contents")
[ -z "$modes" ] || fail "data files not 0644: $modes"

# The unpacked program runs from its /usr layout, stripped.
dpkg-deb -x "$deb" "$work/root"
exe=$work/root/usr/games/velmora
if command -v file >/dev/null; then
    file -L "$exe" | grep -q ', stripped' || fail "usr/games/velmora is not stripped"
fi
mkdir "$work/cwd"
(cd "$work/cwd" && HOME=$work/home XDG_DATA_HOME=$work/xdg "$exe" --headless --frames 120 --seed 1 \
    --trace "$work/run.jsonl") >"$work/run.out" 2>&1 || { cat "$work/run.out"; fail "the unpacked program failed"; }
check_trace_loads "$work/run.jsonl" "unpacked program"

# Every library dpkg-shlibdeps finds the program linked against is declared,
# with a version at least as new as the one it asks for.
if command -v dpkg-shlibdeps >/dev/null; then
    mkdir -p "$work/shlibs/debian" && : >"$work/shlibs/debian/control"
    needed=$(cd "$work/shlibs" && dpkg-shlibdeps -O "$exe" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')
    [ -n "$needed" ] || fail "dpkg-shlibdeps found nothing"
    while read -r clause; do
        name=${clause%% *}
        decl=$(declared "$name")
        [ -n "$decl" ] || { fail "the program links $name, Depends does not declare it"; continue; }
        want=$(sed -n 's/.*(>= \(.*\))/\1/p' <<<"$clause")
        have=$(sed -n 's/.*(>= \(.*\))/\1/p' <<<"$decl")
        [ -z "$want" ] && continue
        [ -n "$have" ] && dpkg --compare-versions "$have" ge "$want" ||
            fail "the program needs $clause, Depends declares \"$decl\""
    done < <(sed 's/, */\n/g' <<<"$needed")
fi

verdict
