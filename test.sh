#!/usr/bin/env bash
# Install what is missing, build, and run the whole test suite.  The tests of
# the real window run under an Xvfb server started here.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
"$here/tools/setup.sh"
build=${VELMORA_BUILD_DIR:-$here/build}
cd "$build"
exec xvfb-run -a -s "-screen 0 1600x1200x24" \
  ctest --output-on-failure -j"$(nproc)" "$@"
