#!/usr/bin/env bash
# The browser and Node builds.  Installs what is missing (Debian's Emscripten
# and stb_image), then builds with Emscripten into build-web/.
#
#   ./web.sh build          the Node build (build-web/node/velmora.js) and the
#                           site (build-web/site/, index.html at its top,
#                           the music rendered into site/music/)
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

# The music: both pieces played through the desktop's synthesiser with
# Debian's FluidR3_GM for two passes (the page loops the second), encoded as
# Ogg Vorbis.  Kept in $out/music and made again only when the tool, a piece
# or the soundfont is newer.
soundfont=/usr/share/sounds/sf2/FluidR3_GM.sf2
music() {
  install_missing g++ pkg-config libfluidsynth-dev fluid-soundfont-gm vorbis-tools
  local dir=$out/music tool=$out/music/render_music piece frames
  mkdir -p "$dir" "$out/site/music"
  if [ ! -x "$tool" ] || [ "$here/tools/music/render_music.cpp" -nt "$tool" ] ||
     [ "$here/platform/snd_midi.cpp" -nt "$tool" ] || [ "$here/platform/fluid/snd_fluid.h" -nt "$tool" ]; then
    # shellcheck disable=SC2046
    g++ -O2 -std=c++20 -I"$here" -I"$here/platform" "$here/tools/music/render_music.cpp" "$here/platform/snd_midi.cpp" \
      $(pkg-config --cflags --libs fluidsynth) -o "$tool"
  fi
  local pids=() pid
  for piece in title battle; do
    if [ ! -f "$dir/$piece.ogg" ] || [ ! -f "$dir/$piece.frames" ] ||
       [ "$tool" -nt "$dir/$piece.ogg" ] || [ "$here/data/csnd/$piece.mid" -nt "$dir/$piece.ogg" ] ||
       [ "$soundfont" -nt "$dir/$piece.ogg" ]; then
      "$tool" "$soundfont" "$here/data/csnd/$piece.mid" "$dir/$piece.wav" >"$dir/$piece.frames.new" &
      pids+=($!)
    fi
  done
  for pid in "${pids[@]}"; do wait "$pid"; done
  pids=()
  for piece in title battle; do
    if [ -f "$dir/$piece.frames.new" ]; then
      oggenc -Q -q 3 -o "$dir/$piece.ogg.new" "$dir/$piece.wav" &
      pids+=($!)
    fi
  done
  for pid in "${pids[@]}"; do wait "$pid"; done
  for piece in title battle; do
    if [ -f "$dir/$piece.frames.new" ]; then
      mv "$dir/$piece.ogg.new" "$dir/$piece.ogg"
      mv "$dir/$piece.frames.new" "$dir/$piece.frames"
      rm -f "$dir/$piece.wav"
    fi
    cp "$dir/$piece.ogg" "$out/site/music/$piece.ogg"
  done
  # One pass of each piece in sample frames at 44100 Hz: the loop points.
  printf '{"title": %s, "battle": %s}\n' "$(cat "$dir/title.frames")" "$(cat "$dir/battle.frames")" \
    >"$out/site/music/passes.json"
}

case ${1:-} in
  node)
    build velmora_node
    ;;
  build)
    build velmora_node velmora_page
    music
    ;;
  serve)
    port=${2:-8080}
    [ -f "$out/site/index.html" ] || "$0" build
    echo "web.sh: serving $out/site on http://127.0.0.1:$port/"
    exec python3 -m http.server --bind 127.0.0.1 --directory "$out/site" "$port"
    ;;
  *)
    sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
    ;;
esac
