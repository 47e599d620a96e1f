#!/usr/bin/env bash
# Plays a tour in the web app, in Debian's Chromium as a phone, against a fresh stand-in with the
# demo data that serves the app on its own address, then checks what it left: every screenshot
# at the phone's full pixel size and on the contact sheet, and the canary below on the browser's
# profile (what the page stored). Every text that a shot should show is drawn in it (the page's
# tour lists them beside each shot: orvani-shots drawn).
# Usage: web_tour.sh BUILD_DIR SITE_DIR TOUR OUT_DIR [--beside QT_SHOTS_DIR] [--goldens DIR] [--phone WxH@RATIO]
#   BUILD_DIR: the default build (the stand-in); SITE_DIR: the built web app (build/web/site).
#   --goldens: every shot is held against DIR/NAME.png (orvani-shots compare), or, with
#   ORVANI_GOLDENS=keep in the environment, the shots become the goldens.
#   --phone: another phone's screen in CSS pixels and its pixel ratio (default 412x915@2.625).
# Exits 77 (skipped) when the web app has not been built.
set -euo pipefail
build=$1 site=$2 tour=$3 out=$4
shift 4
beside=() goldens= phone=412x915@2.625
while [ $# -gt 0 ]; do
  case $1 in
    --beside) beside=(--beside "$2") ;;
    --goldens) goldens=$2 ;;
    --phone) phone=$2 ;;
    *) echo "unknown option $1"; exit 2 ;;
  esac
  shift 2
done
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$here/common.sh"
need_site "$site"

fail() { echo "FAIL: $*"; exit 1; }
key=$(sed -n "s/^ORVANI_API_KEY:STRING=//p" "$build/CMakeCache.txt")
[ -n "$key" ] || fail "no service key in $build/CMakeCache.txt"

# The stand-in serves a copy of the site with the played tour in it: the same origin for both.
rm -rf "$out" && mkdir -p "$out/shots"
cp -r "$site" "$out/site"
mkdir -p "$out/site/tour"
name=$(basename "$tour")
"$root/tests/e2e/played_tour.sh" "$build" "$tour" >"$out/site/tour/$name"

tokens_file="$out/issued-tokens"
# Uploads are named in order and OTP reference codes counted, so that a shot that shows a stored
# picture's name or the reference of the SMS is the same at every run.
start_standin "$build" "$out/standin" "$out/site" ORVANI_STANDIN_TOKEN_FILE="$tokens_file" ORVANI_STANDIN_PICTURE_NAMES=numbered \
  ORVANI_STANDIN_OTP_REFS=counted

status=0
ORVANI_STANDIN_LOG="$out/standin/standin.log" node "$here/play_tour.mjs" --origin "https://localhost:$port" \
  --tour-url "/tour/$name" --tour "$out/site/tour/$name" --shots "$out/shots" --ca "$root/.standin/certs/ca.pem" \
  --home "$out/home" --profile "$out/profile" --timeout 400 --phone "$phone" "${beside[@]}" || status=$?
kill "$pid" 2>/dev/null || true
while kill -0 "$pid" 2>/dev/null; do sleep 0.1; done
if [ "$status" -ne 0 ]; then
  echo "the tour failed ($status); the page's last lines:"; tail -n 30 "$out/shots/app.log"; exit 1
fi

# The phone's CSS pixels at its ratio of device pixels each: 412 × 915 at 2.625 is 1082 × 2402.
pixels=$(echo "$phone" | awk -F'[x@]' '{ printf "%dx%d", $1 * $3 + 0.5, $2 * $3 + 0.5 }')
for shot in $(sed -n 's/^shot //p' "$out/site/tour/$name"); do
  file="$out/shots/$shot.png"
  [ -s "$file" ] || fail "no screenshot $shot.png"
  grep -qF "src=\"$shot.png\"" "$out/shots/index.html" || fail "$shot.png is not on the contact sheet"
  read -r a b c d e f g h <<<"$(od -An -tu1 -j16 -N8 "$file")"
  size="$(((a << 24) | (b << 16) | (c << 8) | d))x$(((e << 24) | (f << 16) | (g << 8) | h))"
  [ "$size" = "$pixels" ] || fail "$shot.png is $size, not $pixels"
done

# The canary: what the page kept holds no sign-in token, anywhere, and neither the service key
# nor a PIN the tour typed nor a code of the stand-in's SMS outside the browser's copies of the
# app and of the tour (the key is built into the WebAssembly, and the tour file holds the PINs it
# types, so the HTTP cache and the service worker's cache hold them, as every download does).
# Codes count only where no digit stands next to them, and not in the browser's own diagnostic
# logs of its databases (LevelDB's LOG files: file numbers, sizes, times, never a value kept),
# where four digits alone turn up by chance.
search() {  # VALUE [GREP_OPTION...]
  local value=$1; shift
  LC_ALL=C grep -r -a -l -F "$@" -e "$value" "$out/profile" | head -n 1
}
search_code() {  # CODE GREP_OPTION...
  local code=$1; shift
  LC_ALL=C grep -r -a -l -P "$@" "(?<![0-9])\\Q$code\\E(?![0-9])" "$out/profile" | head -n 1
}
app_copies=(--exclude-dir=Cache --exclude-dir=CacheStorage --exclude-dir="Code Cache" --exclude-dir=ScriptCache)
database_logs=(--exclude=LOG --exclude=LOG.old)
printf 'x%sx' "$key" >"$out/profile/canary-check"
[ -n "$(search "$key" "${app_copies[@]}")" ] || fail "the canary's search does not work"
rm "$out/profile/canary-check"
found=$(search "$key" "${app_copies[@]}" || true)
[ -z "$found" ] || fail "the service key is in ${found#"$out/"}"
tokens=$(sort -u "$tokens_file" 2>/dev/null || true)
if [ -z "$tokens" ] && grep -q 'memberlogin 200 0000' "$out/standin/standin.log"; then
  fail "the stand-in reported no sign-in token, though the tour signed in"
fi
for token in $tokens; do
  found=$(search "$token" || true)
  [ -z "$found" ] || fail "a sign-in token is in ${found#"$out/"}"
done
typed_pins=$(sed -n 's/^type .* "\([0-9]\{4\}\)"$/\1/p' "$out/site/tour/$name" | sort -u)
sms_codes=$(sed -n 's/^SMS to [^:]*: .*คือ \([^ ]*\).*$/\1/p' "$out/standin/standin.log" | sort -u)
printf 'x%sx' "$(echo $typed_pins $sms_codes | cut -d' ' -f1)" >"$out/profile/canary-check"
[ -z "$typed_pins$sms_codes" ] ||
  [ -n "$(search_code "$(echo $typed_pins $sms_codes | cut -d' ' -f1)" "${app_copies[@]}" "${database_logs[@]}")" ] ||
  fail "the canary's code search does not work"
rm "$out/profile/canary-check"
for code in $typed_pins $sms_codes; do
  found=$(search_code "$code" "${app_copies[@]}" "${database_logs[@]}" || true)
  [ -z "$found" ] || fail "a PIN or code (${#code} characters) is in ${found#"$out/"}"
done
"$build/platform/shots/orvani-shots" drawn "$out/shots" || fail "texts are not drawn: see $out/shots/index.html"
[ -z "$goldens" ] || "$root/tests/e2e/hold_to_goldens.sh" "$build" "$out/shots" "$goldens"

echo "canary: the browser's profile searched for the service key, $(echo "$tokens" | wc -w) sign-in tokens," \
  "$(echo "$typed_pins" | wc -w) typed PINs and $(echo "$sms_codes" | wc -w) codes from the stand-in's SMS"
echo "tour passed: $(ls "$out/shots" | tr '\n' ' ')"
