#!/usr/bin/env bash
# installer.sh SOURCE_DIR VERSION
#
# The installer under Wine, silent: a per-user install with its Start-menu
# entry and its entry in the list of installed apps; the installed game
# runs and keeps its records in %APPDATA%\Velmora; this version installed
# over an older one (an installer of a lower version made here from a
# changed copy of the portable folder) replaces it, and over itself as well;
# the uninstaller removes the game and leaves the records.
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/wine.sh"
source=$1 version=$2
scratch windows-installer
setup=$(ls "$WINDOWS_BUILD"/dist/velmora-*-setup.exe 2>/dev/null | head -1)
[ -n "$setup" ] || fail "no installer in $WINDOWS_BUILD/dist"
# A prefix of its own, made anew: the install changes it.
rm -f "$WINDOWS_BUILD/wine/installer/.ready"
wine_prefix installer

user_dir() { wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r'; }
unix() { winepath -u "$1" 2>/dev/null; }
appdata=$(unix "$(user_dir APPDATA)")
programs=$(unix "$(user_dir LOCALAPPDATA)\\Programs\\Velmora")
[ -n "$appdata" ] && [ -n "$programs" ] || fail "Wine did not name the user's folders"

key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Velmora'
installed_version() { wine reg query "$key" /v DisplayVersion 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_SZ *//p'; }

# The older version: a file of its own, another README, version 0.0.1.
need makensis nsis
old=$work/old/Velmora
mkdir -p "$work/old"
cp -r "$dist" "$old"
echo "only in the old version" >"$old/old-only.dll"
echo "the old README" >"$old/README.txt"
makensis -V1 -DVERSION=0.0.1 -DVERSION4=0.0.1.0 -DSOURCE="$old" -DICON="$WINDOWS_BUILD/game/velmora.ico" \
    -DOUTFILE="$work/old-setup.exe" "$source/packaging/windows/installer.nsi" >"$work/makensis.err" 2>&1 ||
    fail "the older installer was not made"
wine "$work/old-setup.exe" /S >/dev/null 2>"$work/install-old.err" || fail "the silent install of the older version failed"
wineserver -w
[ "$(installed_version)" = 0.0.1 ] || fail "the older version's entry in the installed apps shows '$(installed_version)'"
[ -f "$programs/bin/old-only.dll" ] || fail "the older version's files were not installed"
[ -f "$programs/bin/velmora.exe" ] || fail "no velmora.exe in $programs/bin"
[ -f "$programs/share/velmora/data.bin" ] || fail "no data.bin in $programs/share/velmora"
[ -f "$programs/uninstall.exe" ] || fail "no uninstaller"
ls "$(unix "$(user_dir APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs")"/Velmora.lnk >/dev/null 2>&1 ||
    fail "no Start-menu entry"

# The installed game keeps its records in %APPDATA%\Velmora, not beside it.
wine "$programs/bin/velmora.exe" --headless --replay "$(win "$source/tests/demos/first-round.dem")" \
    --frames 1000 >/dev/null 2>"$work/run.err" || fail "the installed game failed"
[ -s "$appdata/Velmora/user.dat" ] || fail "no records in %APPDATA%\\Velmora"
[ -e "$programs/bin/user.dat" ] && fail "records written beside the installed program"
cp "$appdata/Velmora/user.dat" "$work/records"

# This version over the older one: its entry, its files, the records kept.
wine "$setup" /S >/dev/null 2>"$work/install.err" || fail "the silent install over the older version failed"
wineserver -w
[ "$(installed_version)" = "$version" ] ||
    fail "after the upgrade the installed apps show version '$(installed_version)', not $version"
[ -e "$programs/bin/old-only.dll" ] && fail "the upgrade left the older version's files"
cmp -s "$programs/README.txt" "$dist/README.txt" || fail "the upgrade did not replace the older README"
cmp -s "$programs/bin/velmora.exe" "$dist/velmora.exe" || fail "the upgrade did not replace velmora.exe"
cmp -s "$work/records" "$appdata/Velmora/user.dat" || fail "the upgrade touched the records"

# Installed again over itself: the game is there once more, what lay
# beside it gone, the records untouched.
echo stale >"$programs/bin/stale.dll"
wine "$setup" /S >/dev/null 2>"$work/upgrade.err" || fail "the install over the installed game failed"
wineserver -w
[ -e "$programs/bin/stale.dll" ] && fail "the install over itself left a stray file"
[ -f "$programs/bin/velmora.exe" ] || fail "no velmora.exe after the install over the old one"
cmp -s "$work/records" "$appdata/Velmora/user.dat" || fail "the install over the old one touched the records"

wine "$programs/uninstall.exe" /S >/dev/null 2>"$work/uninstall.err" || fail "the silent uninstall failed"
wineserver -w
sleep 2
[ -e "$programs/bin/velmora.exe" ] && fail "the uninstaller left velmora.exe"
wine reg query "$key" >/dev/null 2>&1 && fail "the uninstaller left the installed apps' entry"
cmp -s "$work/records" "$appdata/Velmora/user.dat" || fail "the uninstaller did not leave the records"
echo ok
