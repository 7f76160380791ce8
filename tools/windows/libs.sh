#!/usr/bin/env bash
# Cross-builds the libraries of the Windows build from Debian 12's source
# packages and installs them into one prefix, cached outside the clone by the
# exact versions used:
#
#   tools/windows/libs.sh BUILD_DIR     prints the prefix on its last line
#
# The sources come from apt-get source through a source list of our own under
# BUILD_DIR/apt (the system's apt configuration is left alone), from the same
# mirror the system uses.  A pinned version no longer in the archive is
# replaced by the archive's current one, with a line saying so.  Exit 3 means
# Debian's archive could not be reached.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(mkdir -p "$1" && cd "$1" && pwd)
jobs=${VELMORA_JOBS:-6}
host=x86_64-w64-mingw32

# Source package, pinned version.  Built in this order.
pins=(
  "zlib 1:1.2.13.dfsg-1+deb12u1"
  "libpng1.6 1.6.39-2+deb12u6"
  "libsdl2 2.26.5+dfsg-1"
  "libsdl2-image 2.6.3+dfsg-1"
  "libphysfs 3.0.2-6"
  "libffi 3.4.4-1"
  "pcre2 10.42-1+deb12u2"
  "glib2.0 2.74.6-2+deb12u9"
  "fluidsynth 2.3.1-2"
)

# --- the build's own apt configuration -----------------------------------
apt_dir=$build/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/etc"
mirror() {  # the URI the system's sources use for SUITE, or Debian's own
  local suite=$1 uri=""
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    uri=$(awk -v s="$suite" '
      /^URIs:/ {u=$2} /^Suites:/ {for (i=2;i<=NF;i++) if ($i==s) {print u; exit}}
      /^$/ {u=""}' /etc/apt/sources.list.d/debian.sources)
  fi
  if [ -z "$uri" ] && [ -f /etc/apt/sources.list ]; then
    uri=$(awk -v s="$suite" '$1=="deb" && $3==s {print $2; exit}' /etc/apt/sources.list)
  fi
  if [ -z "$uri" ]; then
    case $suite in
      *-security) uri=http://deb.debian.org/debian-security ;;
      *) uri=http://deb.debian.org/debian ;;
    esac
  fi
  echo "$uri"
}
key=/usr/share/keyrings/debian-archive-keyring.gpg
cat > "$apt_dir/etc/sources.list" <<LIST
deb-src [signed-by=$key] $(mirror bookworm) bookworm main
deb-src [signed-by=$key] $(mirror bookworm-security) bookworm-security main
LIST
apt_opts=(
  -o "Dir::Etc::SourceList=$apt_dir/etc/sources.list"
  -o "Dir::Etc::SourceParts=$apt_dir/etc/none.d"
  -o "Dir::State::Lists=$apt_dir/lists"
  -o "Dir::Cache=$apt_dir/cache"
  -o "Dir::State::status=/dev/null"
  -o "APT::Sandbox::User=root"
  -o "Acquire::Retries=2"
)

# --- which versions: the pins, or the archive's current ones ---------------
versions=()
update_lists() {
  if ! apt-get "${apt_opts[@]}" -q update >"$apt_dir/update.log" 2>&1 \
      || grep -q '^\(W\|E\): Failed to fetch' "$apt_dir/update.log"; then
    echo "windows: Debian's archive cannot be reached (see $apt_dir/update.log)" >&2
    exit 3
  fi
}

prefix_key=""
for pin in "${pins[@]}"; do
  prefix_key+="${pin// /=};"
done
cache_root=${VELMORA_MINGW_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/velmora/mingw}
# The prefix is named by the versions and by this script and its helpers, so
# a change to either builds afresh.
recipe_sum=$(cat "$here/libs.sh" "$here/toolchain.cmake" "$here"/libintl/* | sha256sum | cut -c1-12)

resolve() {  # pinned version, or the current one when the pin is gone
  local pkg=$1 pin=$2 have
  have=$(apt-cache "${apt_opts[@]}" showsrc "$pkg" 2>/dev/null | awk '/^Version:/ {print $2}')
  if printf '%s\n' "$have" | grep -qxF "$pin"; then
    echo "$pin"
    return
  fi
  local cur
  cur=$(printf '%s\n' "$have" | grep . | sort -V | tail -1 || true)
  [ -n "$cur" ] || { echo "windows: $pkg is not in Debian's archive" >&2; exit 1; }
  echo "windows: $pkg $pin is no longer in the archive: building $cur" >&2
  echo "$cur"
}

# A prefix already built for the pinned versions needs no network.
prefix=$cache_root/$(printf '%s' "$prefix_key$recipe_sum" | sha256sum | cut -c1-16)
if [ ! -f "$prefix/.complete" ]; then
  update_lists
  resolved_key=""
  for pin in "${pins[@]}"; do
    pkg=${pin%% *} ver=${pin#* }
    ver=$(resolve "$pkg" "$ver")
    versions+=("$pkg $ver")
    resolved_key+="$pkg=$ver;"
  done
  prefix=$cache_root/$(printf '%s' "$resolved_key$recipe_sum" | sha256sum | cut -c1-16)
fi
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

mkdir -p "$prefix"/{bin,lib/pkgconfig,include}
printf '%s\n' "${versions[@]}" > "$prefix/versions.txt"
src=$build/src
mkdir -p "$src"
log=$build/libs.log
: > "$log"
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig PKG_CONFIG_PATH=""
export VELMORA_MINGW_PREFIX=$prefix

fetch() {  # unpack PKG VERSION with Debian's patches; prints the folder
  local pkg=$1 ver=$2 dir=$src/$1
  if [ ! -f "$dir/.unpacked" ]; then
    rm -rf "$dir" "$src/dl-$pkg"
    mkdir -p "$src/dl-$pkg"
    (cd "$src/dl-$pkg" && apt-get "${apt_opts[@]}" -q source --download-only "$pkg=$ver") >>"$log" 2>&1 \
      || { echo "windows: apt-get source $pkg=$ver failed (see $log)" >&2; exit 1; }
    dpkg-source --no-check -x "$src/dl-$pkg"/*.dsc "$dir" >>"$log" 2>&1
    touch "$dir/.unpacked"
  fi
  echo "$dir"
}

cmake_build() {  # DIR NAME cmake-options...
  local dir=$1 name=$2
  shift 2
  rm -rf "$src/build-$name"
  cmake -S "$dir" -B "$src/build-$name" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$here/toolchain.cmake" -DVELMORA_MINGW_PREFIX="$prefix" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_POLICY_DEFAULT_CMP0074=NEW \
    "$@" >>"$log" 2>&1 || return 1
  cmake --build "$src/build-$name" -j"$jobs" >>"$log" 2>&1 || return 1
  cmake --install "$src/build-$name" >>"$log" 2>&1
}

step() {  # PKG VER FN: FN builds PKG's source once per prefix; its copyright kept beside
  local pkg=$1 ver=$2 fn=$3 dir
  [ -f "$prefix/.built-$pkg" ] && return 0
  echo "windows: building $pkg $ver" >&2
  local t0=$SECONDS
  dir=$(fetch "$pkg" "$ver")
  if ! "$fn" "$dir"; then
    echo "windows: $pkg failed to build; the end of $log:" >&2
    tail -30 "$log" >&2
    exit 1
  fi
  # The download ships each library's licence: kept with the prefix, so a
  # build that finds the prefix cached has them too.
  mkdir -p "$prefix/licences"
  cp "$dir/debian/copyright" "$prefix/licences/$pkg.txt"
  echo "windows: $pkg built in $((SECONDS - t0)) s" >&2
  touch "$prefix/.built-$pkg"
}

build_zlib() {
  # Debian's source leaves out the resource script the MinGW build compiles
  # into the DLL: one with the version alone stands in.
  mkdir -p "$1/win32"
  [ -s "$1/win32/zlib1.rc" ] || cat > "$1/win32/zlib1.rc" <<'RC'
#include <winver.h>
1 VERSIONINFO
FILEVERSION 1,2,13,0
PRODUCTVERSION 1,2,13,0
BEGIN
  BLOCK "StringFileInfo"
  BEGIN
    BLOCK "040904E4"
    BEGIN
      VALUE "FileDescription", "zlib data compression library\0"
      VALUE "FileVersion", "1.2.13\0"
    END
  END
  BLOCK "VarFileInfo"
  BEGIN
    VALUE "Translation", 0x0409, 1252
  END
END
RC
  cmake_build "$1" zlib -DBUILD_SHARED_LIBS=ON || return 1
  # The .pc file names -lz; MinGW's build installs libzlib.dll.a.
  cp "$prefix/lib/libzlib.dll.a" "$prefix/lib/libz.dll.a" || return 1
  rm -f "$prefix/lib/libzlibstatic.a"
  if [ -f "$prefix/share/pkgconfig/zlib.pc" ]; then
    mv "$prefix/share/pkgconfig/zlib.pc" "$prefix/lib/pkgconfig/"
  fi
}
build_libpng1_6() {
  cmake_build "$1" png -DPNG_SHARED=ON -DPNG_STATIC=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_ROOT="$prefix"
}
build_libsdl2() {
  cmake_build "$1" sdl2 -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=OFF
}
build_libsdl2_image() {
  cmake_build "$1" sdl2image -DBUILD_SHARED_LIBS=ON -DSDL2IMAGE_VENDORED=OFF \
    -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=OFF \
    -DSDL2IMAGE_BACKEND_WIC=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_PNG_SHARED=OFF \
    -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF \
    -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_XCF=OFF \
    -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_QOI=OFF \
    -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XV=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_BMP=OFF \
    -DSDL2_DIR="$prefix/lib/cmake/SDL2" -DZLIB_ROOT="$prefix" -DPNG_PNG_INCLUDE_DIR="$prefix/include"
}
build_libphysfs() {
  cmake_build "$1" physfs -DPHYSFS_BUILD_STATIC=OFF -DPHYSFS_BUILD_SHARED=ON -DPHYSFS_BUILD_TEST=OFF \
    -DPHYSFS_BUILD_DOCS=OFF
}
build_libffi() {
  local b=$src/build-ffi
  rm -rf "$b"
  mkdir -p "$b"
  (cd "$b" && "$1/configure" --host=$host --prefix="$prefix" --enable-shared --disable-static \
     --disable-docs --disable-multi-os-directory CC=$host-gcc-posix CXX=$host-g++-posix \
   && make -j"$jobs" && make install) >>"$log" 2>&1
}
build_pcre2() {
  cmake_build "$1" pcre2 -DBUILD_SHARED_LIBS=ON -DBUILD_STATIC_LIBS=OFF -DPCRE2_BUILD_PCRE2_8=ON \
    -DPCRE2_BUILD_PCRE2_16=OFF -DPCRE2_BUILD_PCRE2_32=OFF -DPCRE2_BUILD_PCRE2GREP=OFF \
    -DPCRE2_BUILD_TESTS=OFF -DPCRE2_SUPPORT_JIT=OFF
}
build_glib2_0() {
  # glib wants a libintl; the game shows none of glib's messages, so a
  # stand-in that hands every message back untranslated is enough.
  $host-gcc-posix -O2 -c "$here/libintl/libintl.c" -o "$src/libintl.o" -I"$here/libintl" || return 1
  $host-ar rcs "$prefix/lib/libintl.a" "$src/libintl.o" || return 1
  cp "$here/libintl/libintl.h" "$prefix/include/" || return 1
  local cross=$src/meson-cross.txt
  cat > "$cross" <<CROSS
[binaries]
c = '$host-gcc-posix'
cpp = '$host-g++-posix'
ar = '$host-ar'
strip = '$host-strip'
windres = '$host-windres'
pkgconfig = 'pkg-config'

[properties]
pkg_config_libdir = '$prefix/lib/pkgconfig'

[built-in options]
c_args = ['-I$prefix/include']
c_link_args = ['-L$prefix/lib']
cpp_args = ['-I$prefix/include']
cpp_link_args = ['-L$prefix/lib']

[host_machine]
system = 'windows'
cpu_family = 'x86_64'
cpu = 'x86_64'
endian = 'little'
CROSS
  rm -rf "$src/build-glib"
  (meson setup "$src/build-glib" "$1" --cross-file "$cross" --prefix="$prefix" \
     --buildtype=release --wrap-mode=nodownload -Ddefault_library=shared \
     -Dtests=false -Dinstalled_tests=false -Dnls=disabled -Dman=false -Dgtk_doc=false \
     -Dlibmount=disabled -Dselinux=disabled -Dxattr=false -Dsysprof=disabled \
     -Dlibelf=disabled -Dglib_debug=disabled \
   && ninja -C "$src/build-glib" -j"$jobs" && ninja -C "$src/build-glib" install) >>"$log" 2>&1
}
build_fluidsynth() {
  cmake_build "$1" fluidsynth -DBUILD_SHARED_LIBS=ON -Denable-libsndfile=OFF -Denable-sdl2=OFF \
    -Denable-dsound=OFF -Denable-wasapi=OFF -Denable-waveout=OFF -Denable-winmidi=OFF \
    -Denable-network=OFF -Denable-ipv6=OFF -Denable-readline=OFF -Denable-openmp=OFF \
    -Denable-pulseaudio=OFF -Denable-jack=OFF -Denable-alsa=OFF -Denable-portaudio=OFF \
    -Denable-oss=OFF -Denable-dbus=OFF -Denable-lash=OFF -Denable-ladspa=OFF \
    -Denable-midishare=OFF -Denable-opensles=OFF -Denable-oboe=OFF -Denable-libinstpatch=OFF \
    -Denable-systemd=OFF -Denable-coreaudio=OFF -Denable-coremidi=OFF -Denable-pipewire=OFF \
    -Denable-aufile=OFF
}

for v in "${versions[@]}"; do
  pkg=${v%% *} ver=${v#* }
  step "$pkg" "$ver" "build_${pkg//[-.]/_}"
done
touch "$prefix/.complete"
echo "windows: libraries in $prefix:" >&2
sed 's/^/  /' "$prefix/versions.txt" >&2
echo "$prefix"
