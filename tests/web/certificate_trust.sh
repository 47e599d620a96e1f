#!/usr/bin/env bash
# Chromium as the web tests start it checks the stand-in's certificate: a page served by the
# stand-in loads when the stand-in's CA is in Chromium's NSS database, and does not when another
# CA is, as certificate checks were never turned off.
# Usage: certificate_trust.sh BUILD_DIR OUT_DIR
set -euo pipefail
build=$1 out=$2
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$here/common.sh"
"$here/npm_ready.sh"
fail() { echo "FAIL: $*"; exit 1; }

rm -rf "$out" && mkdir -p "$out/site/tour" "$out/other-ca"
cat >"$out/site/index.html" <<'PAGE'
<!doctype html><meta charset="utf-8"><title>loaded</title>
<script>fetch(new URL(location).searchParams.get('tour')).then((r) => r.text())
  .then((text) => globalThis.orvaniTour.done(text.startsWith('# loaded'), text));</script>
PAGE
echo "# loaded" >"$out/site/tour/loaded.tour"
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout "$out/other-ca/ca.key" \
  -out "$out/other-ca/ca.pem" -days 2 -subj "/CN=Another CA" 2>/dev/null

start_standin "$build" "$out/standin" "$out/site"
play() {  # CA_FILE NAME
  node "$here/play_tour.mjs" --origin "https://localhost:$port" --tour-url /tour/loaded.tour \
    --tour "$out/site/tour/loaded.tour" --shots "$out/$2" --ca "$1" --home "$out/$2-home" --profile "$out/$2-profile" \
    --timeout 60 >"$out/$2.out" 2>&1
}
play "$root/.standin/certs/ca.pem" trusted || fail "with the stand-in's CA the page did not load: $(cat "$out/trusted.out")"
if play "$out/other-ca/ca.pem" untrusted; then fail "with another CA the page loaded"; fi
grep -q ERR_CERT_AUTHORITY_INVALID "$out/untrusted.out" ||
  fail "with another CA the page failed otherwise: $(cat "$out/untrusted.out")"
echo "the stand-in's CA trusted; another CA: $(grep -o 'ERR_CERT_[A-Z_]*' "$out/untrusted.out" | head -n 1)"
