#!/usr/bin/env bash
# The Windows build: cross-built here with Debian's MinGW-w64, tested under
# Wine (docs/windows.md).
#
#   ./windows.sh build   install what is missing, build the libraries (cached
#                        in ~/.cache/velmora/mingw by version) and the game, and
#                        lay out build-windows/dist: the portable folder, its
#                        zip and the installer
#   ./windows.sh test    the Windows tests under Wine (./test.sh -L '^windows$':
#                        the first of them, windows_build, is the build above)
#
# Exit 77 when Debian's archive cannot be reached for the libraries' sources.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out=${VELMORA_WINDOWS_BUILD_DIR:-$here/build-windows}
apt_who=windows
# shellcheck source=tools/apt.sh
. "$here/tools/apt.sh"

packages=(
  binutils-mingw-w64-x86-64
  cmake
  dpkg-dev
  g++-mingw-w64-x86-64-posix
  gcc-mingw-w64-x86-64-posix
  meson
  mingw-w64-tools
  ninja-build
  nsis
  pkg-config
  python3
  timgm6mb-soundfont
  zip
)
test_packages=(
  wine
  wine64
  xauth
  xvfb
)

# The version the game's build took from the project() line.
version() {
  sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$out/game/CMakeCache.txt"
}

build() {
  install_missing "${packages[@]}"
  local prefix status=0
  prefix=$("$here/tools/windows/libs.sh" "$out" | tail -1) || status=$?
  if [ "$status" = 3 ]; then
    exit 77
  elif [ "$status" != 0 ]; then
    exit "$status"
  fi
  export VELMORA_MINGW_PREFIX=$prefix
  if [ ! -f "$out/game/CMakeCache.txt" ] || ! grep -qF "VELMORA_MINGW_PREFIX:UNINITIALIZED=$prefix" "$out/game/CMakeCache.txt"; then
    rm -rf "$out/game"
    cmake -S "$here" -B "$out/game" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$here/tools/windows/toolchain.cmake" \
      -DVELMORA_MINGW_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_TESTS=OFF >/dev/null
  fi
  cmake --build "$out/game" -j"${VELMORA_JOBS:-6}"
  "$here/tools/windows/dist.sh" "$out/game" "$prefix" "$out/dist" "$(version)"
}

case "${1:-}" in
  build)
    # --for-tests: Wine too, for the tests of CTest's windows label.
    [ "${2:-}" = --for-tests ] && install_missing "${test_packages[@]}"
    build
    ;;
  test)
    exec "$here/test.sh" -L '^windows$'
    ;;
  *) echo "usage: ./windows.sh build|test" >&2; exit 2 ;;
esac
