#!/usr/bin/env bash
# Adds to the built web app's folder what makes it an installable app: the web app manifest,
# its icons (drawn by orvani-assetgen --web-icons) and the service worker, whose list of files
# and version are made here from the folder as it is.
# Usage: webapp/add_to_site.sh SITE_DIR
set -euo pipefail
case ${1:-} in
  -h|--help) echo "usage: webapp/add_to_site.sh SITE_DIR   (the built web app, build/web/site)"; exit 0 ;;
  ""|-*) echo "webapp/add_to_site.sh: give the site folder (try --help)" >&2; exit 2 ;;
esac
site=$1
here=$(cd "$(dirname "$0")" && pwd)
[ -f "$site/index.html" ] || { echo "webapp/add_to_site.sh: no index.html in $site" >&2; exit 1; }

cp "$here/manifest.webmanifest" "$site/manifest.webmanifest"
mkdir -p "$site/icons"
cp "$here"/icons/*.png "$site/icons/"

# Every file of the app but the worker itself and what a test put beside it (tour/).
mapfile -t files < <(cd "$site" && find . -type f ! -name sw.js ! -path './tour/*' ! -name '.*' | sed 's|^\./||' | LC_ALL=C sort)
version=$(cd "$site" && cat "${files[@]}" | sha256sum | cut -c1-16)
list=$(printf '%s\n' "./" "${files[@]}" | jq -R . | jq -s -c .)
sed -e "s|@VERSION@|$version|" -e "s|@FILES@|$list|" "$here/sw.js.in" >"$site/sw.js.part"
mv "$site/sw.js.part" "$site/sw.js"
echo "the web app in $site: ${#files[@]} files kept by the service worker, version $version"
