#!/usr/bin/env bash
# Installs what the build needs (only what is missing), then configures and
# builds Velmora into build/.  Safe to run again: a second run starts at once.
#
#   tools/setup.sh           what building and playing need (./play.sh)
#   tools/setup.sh --tests   that and the test tools too (./test.sh)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
apt_who=setup
# shellcheck source=tools/apt.sh
. "$here/tools/apt.sh"

tests=0
case "${1:-}" in
  "") ;;
  --tests) tests=1 ;;
  *) echo "usage: tools/setup.sh [--tests]" >&2; exit 2 ;;
esac

# Building and playing.
packages=(
  build-essential
  cmake
  libegl-dev
  libfluidsynth-dev
  libgl-dev
  libphysfs-dev
  libsdl2-dev
  libsdl2-image-dev
  pkg-config
  timgm6mb-soundfont
)

# The test suite's tools.  clang's fuzzer runtime is added below, for the
# clang this brings.
test_packages=(
  appstream
  brotli
  chromium
  clang
  desktop-file-utils
  emscripten
  file
  fluid-soundfont-gm
  fonts-dejavu-core
  libbenchmark-dev
  libgtest-dev
  libstb-dev
  lintian
  man-db
  openbox
  pulseaudio
  pulseaudio-utils
  python3
  python3-numpy
  python3-pil
  vorbis-tools
  weston
  x11-utils
  xauth
  xdotool
  xfonts-base
  xvfb
)

if [ "$tests" = 1 ]; then
  install_missing "${packages[@]}" "${test_packages[@]}"
  # libFuzzer ships apart from clang, in the runtime package of clang's own
  # version (libclang-rt-N-dev from LLVM 14 on, in libclang-common-N-dev before).
  fuzzer=$(clang -print-file-name="libclang_rt.fuzzer-$(uname -m).a" 2>/dev/null || true)
  if [ ! -f "$fuzzer" ]; then
    major=$(clang -dumpversion 2>/dev/null | cut -d. -f1)
    if [ -n "$major" ] && apt-cache show "libclang-rt-$major-dev" >/dev/null 2>&1; then
      install_missing "libclang-rt-$major-dev"
    elif [ -n "$major" ]; then
      install_missing "libclang-common-$major-dev"
    fi
  fi
else
  install_missing "${packages[@]}"
fi

build=${VELMORA_BUILD_DIR:-$here/build}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
# A build first made by ./play.sh has no tests: ask for them.
if [ "$tests" = 1 ] && ! grep -q '^VELMORA_TESTS:[A-Z]*=ON$' "$build/CMakeCache.txt"; then
  cmake -S "$here" -B "$build" -DVELMORA_TESTS=ON
fi
cmake --build "$build" -j"$(nproc)"
