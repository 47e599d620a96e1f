#!/usr/bin/env bash
# Plays a tour in the app against a fresh stand-in with the demo data, then checks what it left:
# the screenshots, the store file of the phone, and the canary: no PIN, OTP, sign-in token or
# service key in any file the app wrote, nor in the stand-in's log outside its SMS lines.
# Usage: tour_e2e.sh BUILD_DIR TOUR OUT_DIR PORT [DEVICE [--uplink KBPS] [--check SCRIPT] [--goldens DIR]]
#   DEVICE: WxH pixels, default 1080x1920; --uplink: the app sends at most about KBPS kB/s
#   (trickle); --check: a script given the stand-in's data folder once the tour has passed;
#   --goldens: every shot is held against DIR/NAME.png (orvani-shots compare), or, with
#   ORVANI_GOLDENS=keep in the environment, the shots become the goldens.
#
# The tour is played as played_tour.sh writes it: with the build's demo PINs.
set -euo pipefail
build=$1 tour=$2 out=$3 port=$4 device=${5:-1080x1920}
shift $(($# < 5 ? $# : 5))
uplink=() check= goldens=
while [ $# -gt 0 ]; do
  case $1 in
    # trickle slows the uplink by preloading itself: a sanitizer build then must not insist on
    # coming first among the libraries, nor count what trickle keeps to the end as a leak.
    --uplink) uplink=(env "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
                          "LSAN_OPTIONS=${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(dirname "$0")/trickle.supp"
                          "$(dirname "$0")/slow_uplink.sh" "$build" "$2") ;;
    --check) check=$2 ;;
    --goldens) goldens=$2 ;;
    *) echo "unknown option $1"; exit 2 ;;
  esac
  shift 2
done
root=$(cd "$(dirname "$0")/../.." && pwd)

setting() { sed -n "s/^$1:STRING=//p" "$build/CMakeCache.txt"; }
pin=$(setting ORVANI_DEMO_PIN) pin2=$(setting ORVANI_DEMO_PIN_SECOND) key=$(setting ORVANI_API_KEY)
[ -n "$pin" ] && [ -n "$pin2" ] && [ -n "$key" ] || { echo "no demo PINs or service key in $build/CMakeCache.txt"; exit 1; }

rm -rf "$out" && mkdir -p "$out/shots" "$out/phone/tmp" && mkdir -m 700 "$out/phone/runtime"
played="$out/played.tour"
"$(dirname "$0")/played_tour.sh" "$build" "$tour" >"$played"

# The stand-in reports the sign-in tokens it issues to this file, outside its log, when it can.
tokens_file="$out/issued-tokens"
# Numbered picture names and counted OTP reference codes: the shots show the ID card's name and
# the code.
pid=$(ORVANI_STANDIN_TOKEN_FILE="$tokens_file" ORVANI_STANDIN_PICTURE_NAMES=numbered ORVANI_STANDIN_OTP_REFS=counted "$root/scripts/standin.sh" "$build" "$root/.standin/certs" "$out/standin" "$port")
trap 'kill "$pid" 2>/dev/null || true' EXIT

# Where the tour's typeotp reads the one-time passwords that the stand-in sends.
export ORVANI_STANDIN_LOG="$out/standin/standin.log"
status=0
HOME="$out/phone" XDG_DATA_HOME="$out/phone/data" XDG_CACHE_HOME="$out/phone/cache" XDG_CONFIG_HOME="$out/phone/config" \
  XDG_STATE_HOME="$out/phone/state" XDG_RUNTIME_DIR="$out/phone/runtime" TMPDIR="$out/phone/tmp" \
  "${uplink[@]}" "$build/platform/qt/orvani-agent" --offscreen --device "$device" --script "$played" --shots "$out/shots" \
  2>"$out/app.log" || status=$?
kill "$pid" 2>/dev/null || true
# The stand-in is no child of this shell: wait until it has closed its database.
while kill -0 "$pid" 2>/dev/null; do sleep 0.1; done
if [ "$status" -ne 0 ]; then
  echo "the tour failed ($status):"; tail -n 30 "$out/app.log"; exit 1
fi

fail() { echo "FAIL: $*"; exit 1; }
for shot in $(sed -n 's/^shot //p' "$played"); do
  [ -s "$out/shots/$shot.png" ] || fail "no screenshot $shot.png"
  grep -qF "src=\"$shot.png\"" "$out/shots/index.html" || fail "$shot.png is not on the contact sheet"
done
# The picture's width and height: big-endian words at bytes 16 and 20 of a PNG.
read -r a b c d e f g h <<<"$(od -An -tu1 -j16 -N8 "$out/shots/$(sed -n 's/^shot //p' "$played" | head -n 1).png")"
size="$(((a << 24) | (b << 16) | (c << 8) | d))x$(((e << 24) | (f << 16) | (g << 8) | h))"
[ "$size" = "$device" ] || fail "the screenshots are $size, not $device"

store=$(find "$out/phone" -name data.sqlite | head -n 1)
[ -n "$store" ] || fail "the app wrote no data.sqlite"
tables=$(sqlite3 "$store" "SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name)")
[ "$tables" = "data library library_file library_video" ] || fail "tables of data.sqlite: $tables"
[ "$(sqlite3 "$store" "SELECT count(*) FROM data WHERE key = 'password'")" = 0 ] || fail "a password row in data.sqlite"
[ "$(sqlite3 "$store" "SELECT value FROM data WHERE key = 'user_type'")" = username ] || fail "the sign-in was not kept"

# The canary. Codes (PINs, OTPs, shop passwords) count only where no digit stands next to them,
# so that a mobile number holding the same four digits is no hit.
standin_log="$out/standin/standin.log"
typed_pins=$(sed -n 's/^type .* "\([0-9]\{4\}\)"$/\1/p' "$played" | sort -u)
sms_codes=$(sed -n 's/^SMS to [^:]*: .*คือ \([^ ]*\).*$/\1/p' "$standin_log" | sort -u)
tokens=""
if [ -f "$tokens_file" ]; then
  tokens=$(sort -u "$tokens_file")
  [ -n "$tokens" ] || fail "the stand-in reported no sign-in token, though the tour signed in"
  token_note="$(echo "$tokens" | wc -l) sign-in tokens"
else
  token_note="sign-in tokens SKIPPED (the stand-in does not report the tokens it issues to ORVANI_STANDIN_TOKEN_FILE)"
fi

mapfile -t written < <(find "$out/phone" -type f; echo "$out/app.log")
first_holding() {  # MODE VALUE FILE...: the first file that holds VALUE
  local mode=$1 value=$2; shift 2
  if [ "$mode" = code ]; then
    LC_ALL=C grep -a -l -P "(?<![0-9])\\Q$value\\E(?![0-9])" -- "$@" | head -n 1
  else
    LC_ALL=C grep -a -l -F -e "$value" -- "$@" | head -n 1
  fi
}
hit() {  # KIND VALUE MODE FILE...: fails naming the first file that holds VALUE
  local kind=$1 value=$2 mode=$3; shift 3
  local found
  found=$(first_holding "$mode" "$value" "$@" || true)
  [ -z "$found" ] || fail "$kind is in ${found#"$out/"}"
}
# The search itself works: a code and a text planted in a binary file are found, a code inside
# a longer number is not.
printf 'password%s\0%s\0x1%s9' "$pin" "$key" "$pin2" >"$out/canary-check"
[ -n "$(first_holding code "$pin" "$out/canary-check")" ] && [ -n "$(first_holding text "$key" "$out/canary-check")" ] &&
  [ -z "$(first_holding code "$pin2" "$out/canary-check" || true)" ] || fail "the canary's search does not work"

for code in $typed_pins; do hit "a PIN the tour typed" "$code" code "${written[@]}"; done
for code in $sms_codes; do hit "a code from the stand-in's SMS" "$code" code "${written[@]}"; done
for token in $tokens; do hit "a sign-in token" "$token" text "${written[@]}"; done
hit "the service key" "$key" text "${written[@]}"

# The stand-in's log: no key, token or typed PIN; SMS lines alone may hold the codes they send.
grep -v '^SMS to ' "$standin_log" >"$out/standin-log-without-sms"
hit "the service key" "$key" text "$standin_log"
for token in $tokens; do hit "a sign-in token" "$token" text "$standin_log"; done
for code in $typed_pins; do hit "a PIN the tour typed" "$code" code "$out/standin-log-without-sms"; done

# Secret fields of a dumped request or reply show only as "****".
grep -qE '"(password|oldpassword|newpassword|otp|token|memToken)": *"[^*"]' "$out/app.log" &&
  fail "an unmasked secret field is in app.log"

[ -z "$check" ] || "$check" "$out/standin" || fail "$(basename "$check") found the stand-in's data wrong"

[ -z "$goldens" ] || "$(dirname "$0")/hold_to_goldens.sh" "$build" "$out/shots" "$goldens"

echo "canary: ${#written[@]} files the app wrote searched for $(echo "$typed_pins" | wc -w) typed PINs," \
  "$(echo "$sms_codes" | wc -w) codes from the stand-in's SMS, the service key and $token_note"
echo "tour passed: $(ls "$out/shots" | tr '\n' ' ')"
