#!/usr/bin/env bash
# Quick start: install what is missing, build, and open the game.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
"$here/tools/setup.sh"
exec "${VELMORA_BUILD_DIR:-$here/build}/velmora" "$@"
