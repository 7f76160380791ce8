#!/usr/bin/env bash
# Install what is missing, build, and run the whole test suite.  The tests of
# the real window run under an Xvfb server started here.
#
#   ./test.sh [CTEST OPTIONS]              the suite, built in build/
#   ./test.sh --sanitize [CTEST OPTIONS]   the suite again, built with
#                                          AddressSanitizer and UBSan in build-asan/
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
sanitize=0
if [ "${1:-}" = --sanitize ]; then
  sanitize=1
  shift
fi
"$here/tools/setup.sh" --tests
build=${VELMORA_BUILD_DIR:-$here/build}
if [ "$sanitize" = 1 ]; then
  build=${VELMORA_ASAN_BUILD_DIR:-$here/build-asan}
  if [ ! -f "$build/CMakeCache.txt" ]; then
    # GCC's flow warnings give false alarms on code the sanitizers rewrite.
    cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_SANITIZE=ON -DVELMORA_TESTS=ON \
      -DCMAKE_CXX_FLAGS=-Wno-maybe-uninitialized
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
  # runtimes).  They run in the plain pass only.
  set -- -E '^(longrun_memory_flat|package_deb)$' "$@"
fi
cd "$build"
exec xvfb-run -a -s "-screen 0 1600x1200x24" \
  ctest --output-on-failure -j"$(nproc)" "$@"
