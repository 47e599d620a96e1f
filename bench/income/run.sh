#!/usr/bin/env bash
# The income screens with long replies, offscreen at 1080 × 1920: the commission detail of a
# period with 100 and 5,000 transactions, and the outstanding list with 100 and 2,000 shops,
# each case in a process of its own with empty data and cache folders. Prints one table.
#
#   bench/income/run.sh BUILD_DIR [FRAMES]
#
# A frame moves a finger 10 points further up the list (no glide), runs engine.frame and paints
# the stage with the window's painter into a 1080 × 1920 picture; FRAMES of them (default 600).
# "CPU" is the process's CPU time of one such frame.
set -euo pipefail

usage="usage: $0 BUILD_DIR [FRAMES]"
case "${1:-}" in
  -h | --help) echo "$usage"; exit 0 ;;
  "") echo "$usage" >&2; exit 2 ;;
esac
[ -d "$1" ] || { echo "$0: no build folder $1" >&2; exit 2; }
build=$(cd "$1" && pwd)
frames=${2:-600}
[[ "$frames" =~ ^[1-9][0-9]*$ ]] || { echo "$0: FRAMES must be a positive number, not $frames" >&2; exit 2; }
bench="$build/bench/income/orvani-bench-income"
[ -x "$bench" ] || { echo "no $bench: build it first" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

field() { sed -n "s/.*[[:space:]]$1=\([^[:space:]]*\).*/\1/p" <<<"$2"; }

printf '%-17s %6s %10s %13s %11s %11s %11s %11s %9s %10s %11s\n' screen rows "reply" "reply->rows" "cpu median" \
  "cpu p95" "cpu max" "wall med." scrolled "peak RSS" objects
printf '%-17s %6s %10s %13s %11s %11s %11s %11s %9s %10s %11s\n' "" "" bytes ms "ms/frame" "ms/frame" "ms/frame" \
  "ms/frame" "" kB "first/max"
for run in commissiondetail:100 commissiondetail:5000 outstandinglist:100 outstandinglist:2000; do
  screen=${run%%:*} rows=${run##*:}
  folders="$work/$screen-$rows"
  mkdir -p "$folders"
  export XDG_DATA_HOME="$folders/data" XDG_CACHE_HOME="$folders/cache"
  "$bench" --prepare "$folders/reply.json" --screen "$screen" --rows "$rows"
  line=$("$bench" --reply "$folders/reply.json" --screen "$screen" --frames "$frames" 2>"$folders/stderr") || {
    echo "$screen with $rows rows: the benchmark failed; its log:" >&2
    tail -n 20 "$folders/stderr" >&2
    exit 1
  }
  printf '%-17s %6s %10s %13.1f %11.3f %11.3f %11.3f %11.3f %9s %10s %11s\n' "$screen" "$rows" \
    "$(field reply_bytes "$line")" "$(field reply_to_frame_ms "$line")" "$(field frame_cpu_median_ms "$line")" \
    "$(field frame_cpu_p95_ms "$line")" "$(field frame_cpu_max_ms "$line")" "$(field frame_wall_median_ms "$line")" \
    "$(field scrolled "$line")" "$(field peak_rss_kb "$line")" \
    "$(field objects_first "$line")/$(field objects_max "$line")"
done
echo "($frames frames of 10 points each; rows: transactions of 70 points under day headers of 40, shops of 120;"
echo " objects: live display objects on the stage)"
