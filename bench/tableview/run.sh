#!/usr/bin/env bash
# The app's shop list tab, offscreen at 1080 × 1920, for 100, 1,000, 10,000 and 50,000 shops (and
# an empty list, the base of the memory per row). Each size runs RUNS times (default 3), each in
# a process of its own with empty data and cache folders; the table shows the medians.
#
#   bench/tableview/run.sh [--phone] [--rows "N ..."] [--link MBIT] BUILD_DIR [FRAMES] [RUNS]
#
# --rows measures those sizes alone (0 must be among them for "B/row"); --link is the pace the
# reply's bytes come in at, in megabits a second (100 by default; 0 hands them over at once);
# --phone runs the benchmark on a phone's budget, one core at a third of its speed (see
# bench/common/phone_budget.sh).
#
# "reply->rows" runs from the reply's last byte to the first painted frame with rows: the decoding,
# off the event thread as the network does it ("read"), the reply's event (the client's log, the
# tab filling its table) and the frame after it apart.
# "reply->pics" runs from the same bytes to the first frame with every picture in view drawn: the
# pictures are read, scaled and masked on worker threads, and each result comes back as an event
# that the next frame paints; "pf" is the number of frames from the first with rows to that one.
# A scrolling frame moves a finger 10 points up the list, runs engine.frame and paints the stage
# with the window's painter into a 1080 × 1920 picture; FRAMES of them (default 600). "CPU" is
# the process's CPU time of one such frame (workers making pictures included), "thread" that of the
# event thread alone, "wall" its length (on a phone's budget, CPU time is what the work costs and
# the length what the cap makes of it). "B/row" is the peak resident memory above the empty
# list's, per row. "leave" is the agent leaving the tab: its group removed and a frame.
set -euo pipefail

usage="usage: $0 [--phone] [--rows \"N ...\"] [--link MBIT] BUILD_DIR [FRAMES] [RUNS]"
phone=
sizes="0 100 1000 10000 50000"
link=100
while [ $# -gt 0 ]; do
  case $1 in
    --help | -h) echo "$usage"; exit 0 ;;
    --phone) phone=1; shift ;;
    --rows | --link)
      [ $# -ge 2 ] || { echo "$0: $1 needs a value" >&2; exit 2; }
      [[ $2 =~ ^[0-9][0-9\ .]*$ ]] || { echo "$0: bad value for $1: $2" >&2; exit 2; }
      if [ "$1" = --rows ]; then sizes=$2; else link=$2; fi
      shift 2 ;;
    -*) echo "$0: unknown option $1" >&2; echo "$usage" >&2; exit 2 ;;
    *) break ;;
  esac
done
if [ $# -lt 1 ] || [ $# -gt 3 ]; then
  echo "$usage" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
frames=${2:-600}
runs=${3:-3}
bench="$build/bench/tableview/orvani-bench-tableview"
[ -x "$bench" ] || { echo "no $bench: build it first" >&2; exit 2; }

source "$(dirname "$0")/../common/phone_budget.sh"
work=$(mktemp -d)
trap 'phone_budget_stop; rm -rf "$work"' EXIT
if [ -n "$phone" ]; then
  phone_budget_start || exit 1
  echo "on a phone's budget: $phone_budget"
fi

field() { sed -n "s/.*[[:space:]]$1=\([^[:space:]]*\).*/\1/p" <<<"$2"; }
# The median of the numbers on standard input.
median() { sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

names=(start_to_frame_ms reply_to_frame_ms reply_read_ms reply_event_ms reply_frame_ms reply_to_pictures_ms picture_frames
  decode_ms leave_ms frame_cpu_median_ms frame_cpu_p95_ms frame_cpu_max_ms frame_thread_cpu_median_ms frame_thread_cpu_p95_ms
  frame_thread_cpu_max_ms frame_wall_median_ms frame_wall_p95_ms frame_wall_max_ms peak_rss_kb rss_kb objects_first
  objects_max)
printf '%-7s %11s %11s %20s %11s %3s %8s %8s %23s %23s %23s %9s %7s %7s %9s\n' rows "start->rows" "reply->rows" \
  "(read/event/frame)" "reply->pics" pf decode leave "scroll cpu med/p95/max" "thread med/p95/max" "wall med/p95/max" \
  "peak RSS" "B/row" RSS objects
printf '%-7s %11s %11s %20s %11s %3s %8s %8s %23s %23s %23s %9s %7s %7s %9s\n' "" ms ms ms ms "" ms ms "ms/frame" "ms/frame" \
  "ms/frame" MB "" MB "first/max"
base_kb=
for rows in $sizes; do
  folders="$work/$rows"
  mkdir -p "$folders"
  export XDG_DATA_HOME="$folders/data" XDG_CACHE_HOME="$folders/cache"
  "$bench" --prepare "$folders/reply.json" --rows "$rows" 2>"$folders/prepare.log"
  : >"$folders/lines"
  for run in $(seq 1 "$runs"); do
    line=$(
      # The launch time is taken as late as the shell allows: the next thing is exec.
      ORVANI_BENCH_T0="${EPOCHREALTIME/./}000" exec ${phone_run[@]+"${phone_run[@]}"} "$bench" \
        --reply "$folders/reply.json" --frames "$frames" --link "$link" 2>"$folders/stderr"
    ) || { echo "$rows rows: the benchmark failed; its log:" >&2; tail -n 20 "$folders/stderr" >&2; exit 1; }
    [ "$(field rows "$line")" = "$rows" ] || { echo "$rows rows: the tab counted $(field rows "$line")" >&2; exit 1; }
    echo "$line" >>"$folders/lines"
  done
  declare -A m=()
  for name in "${names[@]}"; do
    m[$name]=$(while read -r line; do field "$name" "$line"; done <"$folders/lines" | median)
  done
  [ -n "$base_kb" ] || [ "$rows" -ne 0 ] || base_kb=${m[peak_rss_kb]}
  per_row=-
  [ "$rows" -gt 0 ] && [ -n "$base_kb" ] && per_row=$(awk -v p="${m[peak_rss_kb]}" -v b="$base_kb" -v n="$rows" 'BEGIN { printf "%.0f", (p - b) * 1024 / n }')
  printf '%-7s %11.1f %11.1f %6.1f/%6.1f/%-6.1f %11.1f %3s %8.1f %8.1f %7.2f/%5.2f/%-9.2f %7.2f/%5.2f/%-9.2f %7.2f/%5.2f/%-9.2f %9.1f %7s %7.1f %9s\n' \
    "$rows" "${m[start_to_frame_ms]}" "${m[reply_to_frame_ms]}" "${m[reply_read_ms]}" "${m[reply_event_ms]}" \
    "${m[reply_frame_ms]}" "${m[reply_to_pictures_ms]}" "${m[picture_frames]}" "${m[decode_ms]}" "${m[leave_ms]}" \
    "${m[frame_cpu_median_ms]}" "${m[frame_cpu_p95_ms]}" "${m[frame_cpu_max_ms]}" \
    "${m[frame_thread_cpu_median_ms]}" "${m[frame_thread_cpu_p95_ms]}" "${m[frame_thread_cpu_max_ms]}" \
    "${m[frame_wall_median_ms]}" "${m[frame_wall_p95_ms]}" "${m[frame_wall_max_ms]}" \
    "$(awk -v k="${m[peak_rss_kb]}" 'BEGIN { print k / 1024 }')" "$per_row" \
    "$(awk -v k="${m[rss_kb]}" 'BEGIN { print k / 1024 }')" "${m[objects_first]}/${m[objects_max]}"
done
echo "(medians of $runs runs; $frames scrolling frames of 10 points each; a row is 100 points; objects: live display objects;"
echo " the reply came in at $link Mbit/s, 0: all at once)"
for rows in $sizes; do
  # The whole spread of the reply's last byte to the first frame with rows, for the tail.
  [ "$runs" -ge 5 ] || break
  sort -g <<<"$(while read -r line; do field reply_to_frame_ms "$line"; done <"$work/$rows/lines")" |
    awk -v rows="$rows" '{ v[NR] = $1 } END { r = int(0.95 * NR + 0.999); printf "reply->rows at %s rows over %d runs: median %.1f, p95 %.1f, most %.1f ms\n", rows, NR, (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2), v[r], v[NR] }'
done
