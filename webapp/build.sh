#!/usr/bin/env bash
# Builds the app for the browser (platform/web/build.sh: the emscripten preset `web`, into
# build/web/site) and adds to it the manifest, the icons and the service worker
# (webapp/add_to_site.sh).
# Usage: webapp/build.sh [JOBS]
set -euo pipefail
case ${1:-} in
  -h|--help) echo "usage: webapp/build.sh [JOBS]   (builds build/web/site, then adds the manifest, icons and worker)"; exit 0 ;;
  ""|[0-9]*) ;;
  *) echo "webapp/build.sh: unknown option '$1' (try --help)" >&2; exit 2 ;;
esac
cd "$(dirname "$0")/.."
if [ ! -x platform/web/build.sh ]; then
  echo "webapp/build.sh: this checkout has no web platform (platform/web/build.sh)" >&2
  exit 1
fi
ORVANI_WEB_JOBS=${1:-$(nproc)} platform/web/build.sh
webapp/add_to_site.sh build/web/site
