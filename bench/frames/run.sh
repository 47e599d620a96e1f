#!/usr/bin/env bash
# A whole tour with the frame log on: orvani-agent offscreen at 1080 × 1920 against a fresh
# stand-in with the demo data, on a first launch (empty folders and keyring). Prints, per run,
# how many frames took longer than 16.7, 33 and 700 ms (by their length and by the CPU time of
# the event thread), then the five slowest frames of all runs with what ran in them. Frames that
# wrote a screenshot are the tour's own work and are left out (their number is shown).
#
#   bench/frames/run.sh [--phone] BUILD_DIR [TOUR] [RUNS]
#
# TOUR defaults to tours/demo.tour, RUNS to 1. The logs stay in KEEP_DIR when it is set.
# --phone runs the app (not the stand-in) on a phone's budget: one core at a third of its speed
# (see bench/common/phone_budget.sh).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
usage="usage: $0 [--phone] BUILD_DIR [TOUR] [RUNS]"

phone=
while [ $# -gt 0 ]; do
  case $1 in
    --help | -h) echo "$usage"; exit 0 ;;
    --phone) phone=1; shift ;;
    -*) echo "$0: unknown option $1" >&2; echo "$usage" >&2; exit 2 ;;
    *) break ;;
  esac
done
if [ $# -lt 1 ] || [ $# -gt 3 ]; then
  echo "$usage" >&2
  exit 2
fi
if [ -z "${ORVANI_IN_SESSION:-}" ]; then
  exec "$root/scripts/session.sh" "$0" ${phone:+--phone} "$@"
fi
source "$root/bench/common/phone_budget.sh"

build=$(cd "$1" && pwd)
tour=$(cd "$(dirname "${2:-$root/tours/demo.tour}")" && pwd)/$(basename "${2:-demo.tour}")
runs=${3:-1}
agent="$build/platform/qt/orvani-agent"
[ -x "$agent" ] || { echo "no $agent: build it first" >&2; exit 2; }
[ -f "$tour" ] || { echo "no tour $tour" >&2; exit 2; }
# The stand-in listens where the build looks for the service, with the certificate it trusts.
port=$(sed -n 's/^ORVANI_HOST_PRO:STRING=.*:\([0-9]*\)$/\1/p' "$build/CMakeCache.txt")
certs=$(dirname "$(sed -n 's/^ORVANI_DEV_CA_FILE:FILEPATH=//p' "$build/CMakeCache.txt")")

work=${KEEP_DIR:-$(mktemp -d)}
mkdir -p "$work"
standin=
cleanup() {
  [ -n "$standin" ] && kill "$standin" 2>/dev/null || true
  phone_budget_stop
  [ -n "${KEEP_DIR:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
if [ -n "$phone" ]; then
  phone_budget_start || exit 1
fi

summary="$work/summary"
: >"$summary"
for run in $(seq 1 "$runs"); do
  dir="$work/run-$run"
  rm -rf "$dir" && mkdir -p "$dir/phone" "$dir/shots"
  standin=$("$root/scripts/standin.sh" "$build" "$certs" "$dir/standin" "$port")
  status=0
  ORVANI_STANDIN_LOG="$dir/standin/standin.log" HOME="$dir/phone" XDG_DATA_HOME="$dir/phone/data" \
    XDG_CACHE_HOME="$dir/phone/cache" XDG_CONFIG_HOME="$dir/phone/config" \
    ${phone_run[@]+"${phone_run[@]}"} "$agent" --offscreen --script "$tour" --shots "$dir/shots" --frame-log "$dir/frames.log" \
    2>"$dir/app.log" || status=$?
  kill "$standin" 2>/dev/null || true
  wait "$standin" 2>/dev/null || true
  standin=
  if [ "$status" -ne 0 ]; then
    echo "run $run: the tour failed ($status); the end of its log:" >&2
    tail -n 20 "$dir/app.log" >&2
    exit 1
  fi
  awk -v run="$run" '!/^#/ { print run, $0 }' "$dir/frames.log" >>"$summary"
done

echo "$(basename "$tour"), offscreen 1080x1920, $runs run(s); a frame is a stretch of work on the event thread"
[ -z "$phone" ] || echo "on a phone's budget: $phone_budget"
awk '
  / screenshot=/ { shots[$1]++; next }
  {
    frames[$1]++
    if ($3 > 16.7) wall16[$1]++
    if ($3 > 33) wall33[$1]++
    if ($3 > 700) wall700[$1]++
    if ($4 > 16.7) cpu16[$1]++
    if ($4 > 33) cpu33[$1]++
    if ($4 > 700) cpu700[$1]++
  }
  END {
    printf "%-4s %8s %8s %16s %16s %16s\n", "run", "frames", "shots", ">16.7 ms wall/cpu", ">33 ms wall/cpu", ">700 ms wall/cpu"
    for (r = 1; r in frames; r++)
      printf "%-4s %8d %8d %10d / %-5d %10d / %-5d %10d / %-5d\n", r, frames[r], shots[r], wall16[r], cpu16[r],
        wall33[r], cpu33[r], wall700[r], cpu700[r]
  }' "$summary"
echo "the five slowest frames, screenshots aside (run, start ms, length ms, CPU ms, what ran in ms):"
grep -v ' screenshot=' "$summary" | sort -k3,3 -g -r | head -n 5 |
  awk '{ printf "  %s %10.1f %8.1f %8.1f ", $1, $2, $3, $4; for (i = 5; i <= NF; i++) printf " %s", $i; print "" }'
