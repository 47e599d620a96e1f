#!/usr/bin/env bash
# Plays a tour in the app against a fresh stand-in with the demo data, then checks what it left:
# the screenshots, the store file of the phone, and that no secret reached a log.
# Usage: tour_e2e.sh BUILD_DIR TOUR OUT_DIR PORT [DEVICE]   (DEVICE: WxH pixels, default 1080x1920)
set -euo pipefail
build=$1 tour=$2 out=$3 port=$4 device=${5:-1080x1920}
root=$(cd "$(dirname "$0")/../.." && pwd)

rm -rf "$out" && mkdir -p "$out/shots" "$out/phone"
pid=$("$root/scripts/standin.sh" "$build" "$root/.standin/certs" "$out/standin" "$port")
trap 'kill "$pid" 2>/dev/null || true' EXIT

status=0
HOME="$out/phone" XDG_DATA_HOME="$out/phone/data" XDG_CACHE_HOME="$out/phone/cache" XDG_CONFIG_HOME="$out/phone/config" \
  "$build/platform/qt/orvani-agent" --offscreen --device "$device" --script "$tour" --shots "$out/shots" \
  2>"$out/app.log" || status=$?
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
if [ "$status" -ne 0 ]; then
  echo "the tour failed ($status):"; tail -n 30 "$out/app.log"; exit 1
fi

fail() { echo "FAIL: $*"; exit 1; }
for shot in $(sed -n 's/^shot //p' "$tour"); do
  [ -s "$out/shots/$shot.png" ] || fail "no screenshot $shot.png"
  grep -qF "src=\"$shot.png\"" "$out/shots/index.html" || fail "$shot.png is not on the contact sheet"
done
# The picture's width and height: big-endian words at bytes 16 and 20 of a PNG.
read -r a b c d e f g h <<<"$(od -An -tu1 -j16 -N8 "$out/shots/$(sed -n 's/^shot //p' "$tour" | head -n 1).png")"
size="$(((a << 24) | (b << 16) | (c << 8) | d))x$(((e << 24) | (f << 16) | (g << 8) | h))"
[ "$size" = "$device" ] || fail "the screenshots are $size, not $device"

store=$(find "$out/phone" -name data.sqlite | head -n 1)
[ -n "$store" ] || fail "the app wrote no data.sqlite"
tables=$(sqlite3 "$store" "SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name)")
[ "$tables" = "data library library_file library_video" ] || fail "tables of data.sqlite: $tables"
[ "$(sqlite3 "$store" "SELECT count(*) FROM data WHERE key = 'password'")" = 0 ] || fail "a password row in data.sqlite"
[ "$(sqlite3 "$store" "SELECT value FROM data WHERE key = 'user_type'")" = username ] || fail "the sign-in was not kept"

# No PIN, sign-in token or service key in anything the app or the stand-in wrote to its log.
# The stand-in keeps tokens hashed only, so a token shows itself as an unmasked field.
key=$(sed -n 's/^ORVANI_API_KEY:STRING=//p' "$build/CMakeCache.txt")
for log in "$out/app.log" "$out/standin/standin.log"; do
  grep -qF "$key" "$log" && fail "the service key is in $(basename "$log")"
  for pin in $(sed -n 's/^type #[0-9]* "\([0-9]\{4\}\)"$/\1/p' "$tour" | sort -u); do
    grep -qw "$pin" "$log" && fail "the PIN $pin is in $(basename "$log")"
  done
  # Secret fields of a dumped request or reply show only as "****".
  grep -qE '"(password|oldpassword|newpassword|otp|token|memToken)": *"[^*"]' "$log" &&
    fail "an unmasked secret field is in $(basename "$log")"
done
echo "tour passed: $(ls "$out/shots" | tr '\n' ' ')"
