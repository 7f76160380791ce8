#!/usr/bin/env bash
# Install what is missing (the test tools too), build, and run the tests.
# The tests of the real window run under an Xvfb server started here.
#
#   ./test.sh [CTEST OPTIONS]              every test but the long and fuzz runs and
#                                          the Windows build's
#   ./test.sh --all [CTEST OPTIONS]        every test
#   ./test.sh -R NAME                      the tests whose names match NAME, whatever
#                                          their label (so with -L, -LE, -E)
#   ./test.sh --sanitize [CTEST OPTIONS]   the suite again, built with AddressSanitizer
#                                          and UBSan in build-asan/
#
# Every test has one label (docs/testing.md): quick, window, desktop, fuzz,
# long, web or windows.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
sanitize=0 all=0
while [ $# -gt 0 ]; do
  case $1 in
    --sanitize) sanitize=1 ;;
    --all) all=1 ;;
    *) break ;;
  esac
  shift
done
# A choice of tests on the command line is taken as it is.
for arg in "$@"; do
  case $arg in
    -R|-E|-L|-LE|--tests-regex|--exclude-regex|--label-regex|--label-exclude|-I|--tests-information) all=1 ;;
  esac
done

"$here/tools/setup.sh" --tests
build=${VELMORA_BUILD_DIR:-$here/build}
select=()
if [ "$sanitize" = 1 ]; then
  build=${VELMORA_ASAN_BUILD_DIR:-$here/build-asan}
  if [ ! -f "$build/CMakeCache.txt" ]; then
    # GCC's flow warnings give false alarms on code the sanitizers rewrite.
    cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_SANITIZE=ON \
      -DVELMORA_TESTS=ON -DCMAKE_CXX_FLAGS=-Wno-maybe-uninitialized
  fi
  cmake --build "$build" -j"$(nproc)"
  # Every finding stops the program that made it, leaks included (the
  # suppressions name third-party libraries only: tests/robust/lsan.supp).
  export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:abort_on_error=0
  export LSAN_OPTIONS=suppressions=$here/tests/robust/lsan.supp:print_suppressions=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  # Two tests measure the plain build itself, not its behaviour: the
  # resident memory of a ten-minute run (the sanitizer's quarantine of freed
  # memory grows for a while) and the package's dependencies (the sanitizer
  # runtimes).  They run in the plain pass only.  (The sanitizer build has
  # no fuzz runs: they are sanitized builds of their own.)
  # The Wayland tests run in the plain pass only too: SDL's Wayland
  # driver leaves 1133 bytes in 8 blocks at exit whose stacks show only SDL,
  # libdecor and libwayland (SDL keeps no frame pointers, so no deeper).
  # The Windows build's tests run a build of their own, not this one.
  select=(-E '^(longrun_memory_flat|package_deb|window_desktop_weston|window_desktop_weston_sharp)$' -LE '^windows$')
elif [ "$all" = 0 ]; then
  select=(-LE '^(long|fuzz|windows)$')
fi
cd "$build"
# -noreset: an X server whose last client leaves starts over (its keymap
# compiled again), and turns away whoever connects meanwhile.  Tests come
# and go all the time, so without it a window's start fails now and then
# with "no display".
exec xvfb-run -a -s "-screen 0 1600x1200x24 -noreset" \
  ctest --output-on-failure -j"$(nproc)" "${select[@]}" "$@"
