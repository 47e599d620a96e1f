#!/usr/bin/env bash
# Every known attack against orvani-standin at once: starts it from a build folder with demo
# data and runs orvani-bench-standin-attack against it (the attacks are listed at the head of
# bench/standin/attack.cpp), which prints the latency of normal requests meanwhile, the
# stand-in's memory, the answers to each attack, the share of PINs an attacker could guess in
# 30 days and the memory with 10,000 connections open. Then the size of the stand-in's log
# files. Figures only; no verdict.
#
# usage: bench/standin/attack.sh [BUILD_DIR]     (default: build/default)
# needs: curl, jq, openssl
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${1:-$root/build/default}"
attack="$build/bench/standin/orvani-bench-standin-attack"
[[ -x "$attack" ]] || { echo "attack.sh: no $attack; build the orvani-bench-standin-attack target first" >&2; exit 2; }

source "$here/standin.sh"
start_standin "$build"
sign_in "$build"
shop="$(post myshoplist "$session" | jq -r '.returnInfo[0].shopId')"

# The agent under attack: the second demo agent, signed in from its phone, and its shop.
victim=0898765432
victim_pin="$(sed -n 's/^ORVANI_DEMO_PIN_SECOND:STRING=//p' "$build/CMakeCache.txt")"
reply="$(post memberlogin "$(jq -cn --arg m "$victim" --arg pin "$victim_pin" '{username: $m, password: $pin, deviceid: "victim-phone"}')")"
victim_session="$(jq -c '{memid: .returnInfo[-1].memId, token: .returnInfo[-1].memToken}' <<< "$reply")"
victim_shop="$(post myshoplist "$victim_session" | jq -r '.returnInfo[0].shopId')"

echo "orvani-standin on port $port (pid $pid)"
"$attack" --port "$port" --ca "$ca" --key "$key" --pid "$pid" --memid "$memid" --token "$token" --shop "$shop" \
    --victim "$victim" --victim-pin "$victim_pin" --victim-shop "$victim_shop"
echo "the stand-in's log files (rotated at 8 MB, three kept):"
ls -l "$work"/standin.log* | awk '{ total += $5; printf "  %s %d bytes\n", $9, $5 } END { printf "  in all %d bytes\n", total }'
