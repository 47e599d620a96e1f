#!/usr/bin/env bash
# The built web app, with what webapp/add_to_site.sh adds, served by the stand-in: installable
# to a phone's home screen and started again without a network (installable.mjs).
# Usage: installable.sh BUILD_DIR SITE_DIR OUT_DIR; exits 77 (skipped) without a web build.
set -euo pipefail
build=$1 site=$2 out=$3
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$here/common.sh"
need_site "$site"
rm -rf "$out" && mkdir -p "$out"
cp -r "$site" "$out/site"
"$root/webapp/add_to_site.sh" "$out/site"
start_standin "$build" "$out/standin" "$out/site"
node "$here/installable.mjs" --origin "https://localhost:$port" --site "$out/site" --ca "$root/.standin/certs/ca.pem" \
  --home "$out/home" --profile "$out/profile"
