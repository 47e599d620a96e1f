#!/usr/bin/env bash
# Builds the app for the browser (the emscripten preset `web`, into build/web/site) and adds to
# it the manifest, the icons and the service worker (webapp/add_to_site.sh).
# Usage: webapp/build.sh [JOBS]
set -euo pipefail
case ${1:-} in
  -h|--help) echo "usage: webapp/build.sh [JOBS]   (builds build/web/site with the web preset)"; exit 0 ;;
  ""|[0-9]*) ;;
  *) echo "webapp/build.sh: unknown option '$1' (try --help)" >&2; exit 2 ;;
esac
cd "$(dirname "$0")/.."
jobs=${1:-$(nproc)}
if ! cmake --list-presets 2>/dev/null | grep -q '"web"'; then
  echo "webapp/build.sh: this checkout has no web preset yet" >&2
  exit 1
fi
cmake --preset web >/dev/null
cmake --build --preset web -j "$jobs"
webapp/add_to_site.sh build/web/site
