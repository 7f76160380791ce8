#!/usr/bin/env bash
# Remakes the screenshot gallery: docs/images/*.png and docs/screenshots.md
# (see tools/shots.py).  Builds what it needs first; without a display it
# runs under an Xvfb server of its own for the window picture.
#
#   tools/shots.sh [shots.py options]      VELMORA_BUILD_DIR picks the build (build/)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=${VELMORA_BUILD_DIR:-$here/../build}
cmake --build "$build" --target velmora pack velmora_xtool >/dev/null
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1600x1200x24 -noreset" python3 "$here/shots.py" --build "$build" "$@"
fi
exec python3 "$here/shots.py" --build "$build" "$@"
