#!/usr/bin/env bash
# One group of the page's tests (web_test.mjs) in headless Chromium.
# Usage: web_test.sh GROUP SITE_DIR VORMLIN SOURCE_DIR
# Ends with status 77 (skipped) when the site, node or Chromium is missing.
set -euo pipefail
group=$1 site=$2 program=$3 src=$4
chromium=${VORMLIN_CHROMIUM:-/usr/bin/chromium}
for needed in node "$chromium"; do
  if ! command -v "$needed" >/dev/null; then
    echo "skipped: $needed is not installed (scripts/install-deps --tests installs it)"
    exit 77
  fi
done
if [[ ! -f $site/vormlin.wasm ]]; then
  echo "skipped: the page was not built (web_site: is Emscripten installed?)"
  exit 77
fi
exec node "$src/tests/web/web_test.mjs" --site "$site" --program "$program" --source "$src" "$group"
