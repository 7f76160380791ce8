#!/usr/bin/env bash
# browser_test.sh SOURCE_DIR VELMORA DATA_BIN: the browser test, with its
# driver installed from the committed lockfile (npm ci) when it is missing.
set -euo pipefail
source=$1
if [ ! -f "$source/web/node_modules/playwright-core/package.json" ]; then
  (cd "$source/web" && npm ci --no-audit --no-fund >/dev/null)
fi
exec node "$source/tests/web/browser_test.js" "$source/build-web/site" "$2" "$3"
