#!/usr/bin/env bash
# A check of the built web app, with what webapp/add_to_site.sh adds, served by the stand-in and
# opened in Chromium as the phone: SCRIPT (installable.mjs, page.mjs) given the stand-in's
# address, the site on disk, the CA and Chromium's folders.
# Usage: site_test.sh BUILD_DIR SITE_DIR OUT_DIR SCRIPT; exits 77 (skipped) without a web build.
set -euo pipefail
build=$1 site=$2 out=$3 script=$4
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$here/common.sh"
need_site "$site"
rm -rf "$out" && mkdir -p "$out"
cp -r "$site" "$out/site"
"$root/webapp/add_to_site.sh" "$out/site"
start_standin "$build" "$out/standin" "$out/site"
node "$here/$script" --origin "https://localhost:$port" --site "$out/site" --ca "$root/.standin/certs/ca.pem" \
  --home "$out/home" --profile "$out/profile"
