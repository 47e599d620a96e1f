#!/usr/bin/env bash
# The shop list in a table view, offscreen at 1080 × 1920, for 100, 1,000 and 10,000 shops,
# each size in a process of its own with empty data and cache folders. Prints one table.
#
#   bench/tableview/run.sh BUILD_DIR [FRAMES]
#
# A frame scrolls the list 10 points further with TableView::scrollToY (no touches), runs
# engine.frame and paints the stage with the window's painter into a 1080 × 1920 picture;
# FRAMES of them (default 600). "CPU" is the process's CPU time of one such frame.
set -euo pipefail

if [ $# -lt 1 ]; then
  echo "usage: $0 BUILD_DIR [FRAMES]" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
frames=${2:-600}
bench="$build/bench/tableview/orvani-bench-tableview"
[ -x "$bench" ] || { echo "no $bench: build it first" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

field() { sed -n "s/.*[[:space:]]$1=\([^[:space:]]*\).*/\1/p" <<<"$2"; }

printf '%-7s %14s %14s %12s %12s %12s %12s %10s %10s\n' rows "start->rows" "reply->rows" "cpu median" "cpu p95" \
  "cpu max" "wall median" "peak RSS" objects
printf '%-7s %14s %14s %12s %12s %12s %12s %10s %10s\n' "" ms ms "ms/frame" "ms/frame" "ms/frame" "ms/frame" kB \
  "first/max"
for rows in 100 1000 10000; do
  folders="$work/$rows"
  mkdir -p "$folders"
  export XDG_DATA_HOME="$folders/data" XDG_CACHE_HOME="$folders/cache"
  "$bench" --prepare "$folders/reply.json" --rows "$rows" 2>"$folders/prepare.log"
  line=$(
    # The launch time is taken as late as the shell allows: the next thing is exec.
    ORVANI_BENCH_T0="${EPOCHREALTIME/./}000" exec "$bench" --reply "$folders/reply.json" --frames "$frames" \
      2>"$folders/stderr"
  ) || { echo "$rows rows: the benchmark failed; its log:" >&2; tail -n 20 "$folders/stderr" >&2; exit 1; }
  printf '%-7s %14.1f %14.1f %12.3f %12.3f %12.3f %12.3f %10s %10s\n' "$rows" \
    "$(field start_to_frame_ms "$line")" "$(field reply_to_frame_ms "$line")" \
    "$(field frame_cpu_median_ms "$line")" "$(field frame_cpu_p95_ms "$line")" "$(field frame_cpu_max_ms "$line")" \
    "$(field frame_wall_median_ms "$line")" "$(field peak_rss_kb "$line")" \
    "$(field objects_first "$line")/$(field objects_max "$line")"
done
echo "($frames frames of 10 points each; a row is 100 points; objects: live display objects on the stage)"
