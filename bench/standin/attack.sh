#!/usr/bin/env bash
# Hostile crowds against orvani-standin: starts it from a build folder with demo data, keeps
# 1,000 kept-alive, 200 slow-header and 200 never-TLS connections open, times 1,000 normal
# requests meanwhile, then sends 64 bodies of 9 MB with a wrong key and 64 uploads of 8 MB with
# the right key, and prints the latencies and the stand-in's memory. Figures only; no verdict.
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

echo "orvani-standin on port $port (pid $pid)"
"$attack" --port "$port" --ca "$ca" --key "$key" --pid "$pid" --memid "$memid" --token "$token" --shop "$shop"
