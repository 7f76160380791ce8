#!/usr/bin/env bash
# desktop_metadata.sh BUILD CMAKE VERSION
#
# The installed menu entry and software-centre metadata: both validators pass
# (appstreamcli without the network), the entry starts velmora with the
# velmora icon in the card-game menu, the metadata names that entry and the
# current release, and every icon is a PNG of the size its folder says.
BUILD=$1 CMAKE=$2 VERSION=$3
. "$(dirname "$0")/lib.sh"
need desktop-file-validate desktop-file-utils
need appstreamcli appstream

prefix=$work/prefix
install_prefix "$prefix"
desktop=$prefix/share/applications/velmora.desktop
metainfo=$prefix/share/metainfo/velmora.metainfo.xml

# desktop-file-validate exits 0 on hints; a clean file gives no output at all.
out=$(desktop-file-validate "$desktop" 2>&1)
[ $? -eq 0 ] && [ -z "$out" ] || fail "desktop-file-validate: $out"
out=$(appstreamcli validate --no-net "$metainfo" 2>&1)
[ $? -eq 0 ] || fail "appstreamcli validate: $out"

# The keys of the entry the menus and launchers rely on.
while read -r line; do
    grep -qx -- "$line" "$desktop" || fail "velmora.desktop lacks the line $line"
done <<'KEYS'
Type=Application
Name=Velmora
Exec=velmora
Icon=velmora
Terminal=false
KEYS
categories=$(sed -n 's/^Categories=//p' "$desktop")
for c in Game CardGame; do
    [[ ";$categories" == *";$c;"* ]] || fail "Categories=$categories lacks $c"
done
grep -q '^Comment=.' "$desktop" || fail "velmora.desktop has no Comment"

# The metadata points at the installed entry and carries this version.
launchable=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$metainfo")
[ -f "$prefix/share/applications/$launchable" ] || fail "launchable \"$launchable\" is not installed"
newest=$(grep -o '<release version="[^"]*"' "$metainfo" | head -n1 | cut -d'"' -f2)
[ "$newest" = "$VERSION" ] || fail "the newest release in the metadata is \"$newest\", the project is $VERSION"
grep -q '<binary>velmora</binary>' "$metainfo" || fail "the metadata does not provide the binary velmora"

for n in "${icon_sizes[@]}"; do
    icon=$prefix/share/icons/hicolor/${n}x$n/apps/velmora.png
    [ -f "$icon" ] || { fail "no icon ${n}x$n"; continue; }
    [ "$(head -c8 "$icon" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "${n}x$n icon is not a PNG"
    size=$(png_size "$icon")
    [ "$size" = "$n $n" ] || fail "${n}x$n icon is $size"
done

verdict
