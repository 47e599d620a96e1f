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
standin="$build/standin/orvani-standin"

for tool in wrk curl jq openssl; do
    command -v "$tool" > /dev/null || { echo "load.sh: $tool is missing (Debian package: $tool)" >&2; exit 2; }
done
[[ -x "$standin" ]] || { echo "load.sh: no $standin; build the orvani-standin target first" >&2; exit 2; }

# The demo agent's PIN is a build setting; read it from the build's cache.
pin="$(sed -n 's/^ORVANI_DEMO_PIN:STRING=//p' "$build/CMakeCache.txt" 2>/dev/null || true)"
[[ -n "$pin" ]] || { echo "load.sh: ORVANI_DEMO_PIN not found in $build/CMakeCache.txt" >&2; exit 2; }

work="$(mktemp -d)"
# A key for this run only.
key="$(openssl rand -hex 16)"
pid=""
cleanup() {
    if [[ -n "$pid" ]] && kill -0 "$pid" 2> /dev/null; then
        kill -TERM "$pid"
        wait "$pid" || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

ORVANI_SERVICE_KEY="$key" "$standin" --port 0 --data "$work/data" --seed demo > "$work/stdout" 2> "$work/standin.log" &
pid=$!
port=""
for _ in $(seq 300); do
    port="$(sed -n 's|^orvani-standin listening on https://127\.0\.0\.1:\([0-9]*\)$|\1|p' "$work/stdout")"
    [[ -n "$port" ]] && break
    kill -0 "$pid" 2> /dev/null || { cat "$work/standin.log" >&2; exit 1; }
    sleep 0.1
done
[[ -n "$port" ]] || { echo "load.sh: the stand-in did not get ready" >&2; exit 1; }

base="https://localhost:$port/apis/v1.0.3"
post() {
    curl -sS --cacert "$work/data/ca.pem" -H "Authorization: $key" \
        -H "Content-Type: application/x-www-form-urlencoded" -d "$2" "$base/$1"
}
signin="$(post memberlogin "$(jq -cn --arg pin "$pin" '{username: "0812345678", password: $pin, app_version: "1.0.10", osmobile: "android", deviceid: "load"}')")"
memid="$(jq -r '.returnInfo[-1].memId' <<< "$signin")"
token="$(jq -r '.returnInfo[-1].memToken' <<< "$signin")"
[[ "$token" != null && -n "$token" ]] || { echo "load.sh: sign-in refused: $(jq -r .returnMessage <<< "$signin")" >&2; exit 1; }
session="$(jq -cn --arg m "$memid" --arg t "$token" '{memid: $m, token: $t}')"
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
