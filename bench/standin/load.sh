#!/usr/bin/env bash
# Load run of orvani-standin: starts it from a build folder with demo data on a free port,
# signs in as the first demo agent and sends about 20,000 mixed signed-in reads over 32
# connections with wrk. Prints throughput, latency (p50, p99) and the error count, and exits
# non-zero when any request failed (transport error, non-2xx, or a returnCode other than "0000").
#
# usage: bench/standin/load.sh [BUILD_DIR] [REQUESTS]     (defaults: build/default 20000)
# needs: wrk, curl, jq, openssl
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${1:-$root/build/default}"
total="${2:-20000}"

command -v wrk > /dev/null || { echo "load.sh: wrk is missing (Debian package: wrk)" >&2; exit 2; }
source "$here/standin.sh"
start_standin "$build"
sign_in "$build"
shopid="$(post myshoplist "$session" | jq -r '[.returnInfo[] | select(.shopStatus == 4)][0].shopId')"
period="$(post commissionlist "$session" | jq -r '.returnInfo[-1].commissionDetail[0].period')"

threads=2
run_wrk() {  # DURATION REQUESTS
    wrk -c32 -t$threads -d"$1" --latency --timeout 10s \
        -H "Authorization: $key" -H "Content-Type: application/x-www-form-urlencoded" -H "Accept-Language: en-US" \
        -s "$here/mix.lua" "https://localhost:$port" -- "$memid" "$token" "$shopid" "$period" "$2" "$threads"
}
# wrk always runs for its whole -d, so a short warm-up run measures the rate and the real run
# gets a duration with room for the requests; the Lua script stops the threads at the count.
rate="$(run_wrk 2s 1000000000 | sed -n 's/^throughput: \([0-9]*\).*/\1/p')"
duration=$(( total * 3 / (2 * (rate > 0 ? rate : 1)) + 2 ))
echo "orvani-standin on port $port: $total requests over 32 connections (wrk -c32 -t$threads, at most ${duration}s)"
run_wrk "${duration}s" "$total" | tee "$work/wrk.out"

errors="$(sed -n 's/^errors: \([0-9]*\).*/\1/p' "$work/wrk.out")"
[[ "$errors" == 0 ]]
