#!/usr/bin/env bash
# The browser and Node builds.  Installs what is missing (Debian's Emscripten
# and stb_image), then builds with Emscripten into build-web/.
#
#   ./web.sh build          the Node build (build-web/node/velmora.js) and the
#                           site (build-web/site/, index.html at its top)
#   ./web.sh node           the Node build alone
#   ./web.sh serve [PORT]   builds the site if need be and serves it on
#                           http://127.0.0.1:PORT/ (default 8080)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out=${VELMORA_WEB_BUILD_DIR:-$here/build-web}

install_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "web.sh: installing ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  if ! "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"; then
    "${sudo[@]}" apt-get update
    "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
  fi
}

# emcc's JavaScript optimiser needs Debian's acorn, which the node first on
# PATH may not find by itself.
use_emscripten() {
  install_missing emscripten libstb-dev cmake make python3
  export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
  if [ ! -f "$out/cmake/CMakeCache.txt" ]; then
    emcmake cmake -S "$here/web" -B "$out/cmake" -DCMAKE_BUILD_TYPE=Release >/dev/null
  fi
}

build() {
  use_emscripten
  cmake --build "$out/cmake" -j"$(nproc)" --target "$@"
}

case ${1:-} in
  node)
    build velmora_node
    ;;
  build)
    build velmora_node velmora_page
    ;;
  serve)
    port=${2:-8080}
    [ -f "$out/site/index.html" ] || "$0" build
    echo "web.sh: serving $out/site on http://127.0.0.1:$port/"
    exec python3 -m http.server --bind 127.0.0.1 --directory "$out/site" "$port"
    ;;
  *)
    sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
    ;;
esac
