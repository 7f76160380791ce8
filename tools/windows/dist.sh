#!/usr/bin/env bash
# Lays out the Windows downloads from a cross build:
#
#   tools/windows/dist.sh GAME_BUILD PREFIX OUT VERSION
#
#   OUT/Velmora/                      the portable folder: velmora.exe, data.bin,
#                                     the DLLs it needs, the soundfont, licences
#   OUT/velmora-VERSION-windows-x64.zip    that folder zipped
#   OUT/velmora-VERSION-setup.exe          the installer (NSIS)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
top=$(cd "$here/../.." && pwd)
game=$1 prefix=$2 out=$3 version=$4
host=x86_64-w64-mingw32
dir=$out/Velmora
rm -rf "$dir"
mkdir -p "$dir"
cp "$game/velmora.exe" "$game/data.bin" "$dir/"
$host-strip "$dir/velmora.exe"

# Where a DLL may come from: the libraries' prefix, then MinGW's runtime.
search=("$prefix/bin" /usr/$host/lib "$(dirname "$($host-gcc-posix -print-libgcc-file-name)")")
find_dll() {
  local d
  for d in "${search[@]}"; do
    [ -f "$d/$1" ] && { echo "$d/$1"; return 0; }
  done
  return 1
}
# The DLLs a file imports that Windows does not bring, and theirs in turn.
# The synthesiser is loaded at run time, so it is named here.
queue=("$dir/velmora.exe" "$prefix/bin/libfluidsynth-3.dll")
declare -A seen
while [ ${#queue[@]} -gt 0 ]; do
  file=${queue[0]}
  queue=("${queue[@]:1}")
  base=$(basename "$file")
  if [ "$file" != "$dir/velmora.exe" ]; then
    [ -n "${seen[${base,,}]:-}" ] && continue
    seen[${base,,}]=1
    cp "$file" "$dir/"
    $host-strip --strip-unneeded "$dir/$base"
  fi
  while read -r dll; do
    [ -n "${seen[${dll,,}]:-}" ] && continue
    if found=$(find_dll "$dll"); then
      queue+=("$found")
    fi
  done < <($host-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p')
done

# The soundfont beside the program, with its licence.
sf2=/usr/share/sounds/sf2/TimGM6mb.sf2
cp "$sf2" "$dir/TimGM6mb.sf2"
cp /usr/share/doc/timgm6mb-soundfont/copyright "$dir/TimGM6mb-copyright.txt"
# The game's licence and those of the libraries it ships.
cat "$top/packaging/copyright" "$top/packaging/windows/copyright" | sed 's/$/\r/' > "$dir/copyright.txt"
cp "$top/LICENSE" "$dir/LICENSE.txt"
sed 's/$/\r/' "$top/packaging/windows/README.txt" > "$dir/README.txt"
mkdir -p "$dir/licences"
cp "$prefix/versions.txt" "$dir/licences/library-versions.txt"
for pkg in $(cut -d' ' -f1 "$prefix/versions.txt"); do
  cp "$prefix/licences/$pkg.txt" "$dir/licences/$pkg.txt" ||
    { echo "windows: no licence of $pkg in $prefix/licences" >&2; exit 1; }
done

rm -f "$out"/velmora-*-windows-x64.zip "$out"/velmora-*-setup.exe
(cd "$out" && zip -q -r -X "velmora-$version-windows-x64.zip" Velmora)

# The installer.  The version's parts for the version information.
IFS=. read -r major minor patch <<<"$version"
makensis -V2 -DVERSION="$version" -DVERSION4="$major.$minor.$patch.0" -DSOURCE="$dir" \
  -DICON="$game/velmora.ico" -DOUTFILE="$out/velmora-$version-setup.exe" "$top/packaging/windows/installer.nsi"
echo "windows: $out/velmora-$version-windows-x64.zip and $out/velmora-$version-setup.exe"
