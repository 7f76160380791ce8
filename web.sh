#!/usr/bin/env bash
# The browser and Node builds.  Installs what is missing (Debian's Emscripten
# and stb_image), then builds with Emscripten into build-web/.
#
#   ./web.sh build          the Node build (build-web/node/velmora.js) and the
#                           site (build-web/site/, index.html at its top,
#                           the music rendered into site/music/, the service
#                           worker's list, a .gz and a .br beside each file)
#   ./web.sh node           the Node build alone
#   ./web.sh serve [PORT]   builds the site if need be and serves it on
#                           http://127.0.0.1:PORT/ (default 8080), the
#                           precompressed files included (web/serve.py)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out=${VELMORA_WEB_BUILD_DIR:-$here/build-web}
apt_who=web.sh
# shellcheck source=tools/apt.sh
. "$here/tools/apt.sh"

# emcc's JavaScript optimiser needs Debian's acorn, which the node first on
# PATH may not find by itself.
use_emscripten() {
  install_missing emscripten libstb-dev cmake make python3 brotli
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

# The service worker, told the site's files and a digest of them all (a
# new build is a new version), then a gzip and a Brotli copy of each file
# that shrinks by it (the Ogg and PNG files do not).
finish_site() {
  local site=$out/site f files=() version
  # (Names with a '*' are what earlier builds left by mistake, where a
  # file had no compressed copy.)
  find "$site" \( -name '*.gz' -o -name '*.br' -o -name '*\**' \) -delete
  rm -f "$site/sw.js"
  # The page's own files, as they are now (copied here on every build, the
  # game's code changed or not).
  mkdir -p "$site/icons"
  for f in index.html velmora-page.js sound-worklet.js manifest.webmanifest icons/velmora-192.png icons/velmora-512.png; do
    cp "$here/web/$f" "$site/$f"
  done
  # The page's list of what it fetches and how big each is (its progress
  # bar, and the files the game may wait for), written into index.html.
  python3 - "$site" <<'PY'
import json, os, sys
site = sys.argv[1]
sizes = {}
for d, _, names in os.walk(os.path.join(site, "data")):
    for n in names:
        p = os.path.join(d, n)
        sizes[os.path.relpath(p, site)] = os.path.getsize(p)
for n in os.listdir(os.path.join(site, "music")):
    if n.endswith(".ogg"):
        sizes["music/" + n] = os.path.getsize(os.path.join(site, "music", n))
for n in ("velmora.js", "velmora.wasm"):
    sizes[n] = os.path.getsize(os.path.join(site, n))
page = os.path.join(site, "index.html")
text = open(page, encoding="utf-8").read()
line = "<script>window.velmoraFiles = %s;</script>" % json.dumps(dict(sorted(sizes.items())), separators=(",", ":"))
if "<!-- velmora:files -->" not in text:
    sys.exit("web.sh: index.html has no <!-- velmora:files --> line")
open(page, "w", encoding="utf-8").write(text.replace("<!-- velmora:files -->", line))
PY
  # The rules, from the text the rules page's picture is drawn from.
  python3 - "$site/index.html" "$here/tools/web/rules_html.py" <<'PY'
import subprocess, sys
page, tool = sys.argv[1:3]
rules = subprocess.run([sys.executable, tool], check=True, capture_output=True, text=True).stdout
text = open(page, encoding="utf-8").read()
if "<!-- velmora:rules -->" not in text:
    sys.exit("web.sh: index.html has no <!-- velmora:rules --> line")
open(page, "w", encoding="utf-8").write(text.replace("<!-- velmora:rules -->", rules.strip()))
PY
  while IFS= read -r f; do files+=("$f"); done < <(cd "$site" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
  version=$(cd "$site" && sha256sum "${files[@]}" | sha256sum | cut -c1-16)
  {
    printf "const VERSION = '%s';\n" "$version"
    printf 'const FILES = ['
    printf "'./'"
    for f in "${files[@]}"; do printf ", '%s'" "$f"; done
    printf '];\n'
    cat "$here/web/service-worker.js"
  } >"$site/sw.js"
  local pids=()
  for f in "${files[@]}" sw.js; do
    case $f in *.ogg|*.png) continue ;; esac
    (
      gzip -9 -n -c "$site/$f" >"$site/$f.gz"
      brotli -q 11 -c "$site/$f" >"$site/$f.br"
      # A copy no smaller than the file is no use; one kept has the file's time.
      for c in gz br; do
        if [ "$(stat -c %s "$site/$f.$c")" -lt "$(stat -c %s "$site/$f")" ]; then
          touch -r "$site/$f" "$site/$f.$c"
        else
          rm -f "$site/$f.$c"
        fi
      done
    ) &
    pids+=($!)
  done
  for f in "${pids[@]}"; do wait "$f"; done
}

case ${1:-} in
  node)
    build velmora_node
    ;;
  build)
    build velmora_node velmora_page
    music
    finish_site
    ;;
  serve)
    port=${2:-8080}
    [ -f "$out/site/index.html" ] || "$0" build
    exec python3 "$here/web/serve.py" "$out/site" "$port"
    ;;
  *)
    sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
    ;;
esac
