#!/usr/bin/env bash
# Start-up time of orvani-agent on the emulated 1080 × 1920 screen, offscreen: from the exec of
# the process to the first frame of the splash screen, painted whole (the status bar too), over
# RUNS runs (default 15) after one warm-up run that is not counted. The part before main
# (loading the shared libraries, relocation, static constructors) is shown apart from main →
# first frame, and that in turn is cut into its stages: the application object, the window
# (its widgets made and shown), the launch (the app's first event and the engine's first frame),
# the paint of the display tree (the window's buffer, the logo) and the rest of the first show
# (the status bar over the tree, the buffer handed to the screen).
#
#   bench/startup/run.sh [--again] BUILD_DIR [RUNS]
#
# Every run starts with empty data and cache folders, as on a first launch, inside one D-Bus
# session with an unlocked keyring (scripts/session.sh), since the store opens at launch.
# With --again, every run finds the data folder that the warm-up run left (the store, the
# pictures kept ready-made), as every launch after the first does; the caches folder is
# emptied by the app itself at launch.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

usage="usage: $0 [--again] BUILD_DIR [RUNS]"
again=0
positional=()
for argument in "$@"; do
  case "$argument" in
    --help | -h) echo "$usage"; exit 0 ;;
    --again) again=1 ;;
    -*) echo "$0: unknown option $argument" >&2; echo "$usage" >&2; exit 2 ;;
    *) positional+=("$argument") ;;
  esac
done
if [ ${#positional[@]} -lt 1 ] || [ ${#positional[@]} -gt 2 ]; then
  echo "$usage" >&2
  exit 2
fi
if [ -z "${ORVANI_IN_SESSION:-}" ]; then
  exec "$root/scripts/session.sh" "$0" "$@"
fi

build=$(cd "${positional[0]}" && pwd)
runs=${positional[1]:-15}
agent="$build/platform/qt/orvani-agent"
[ -x "$agent" ] || { echo "no $agent: build it first" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One launch; prints the app's "first-frame ..." line.
launch() {
  local run=$1
  local folders="$work/run-$run"
  mkdir -p "$folders"
  (
    data="$folders/data"
    [ "$again" = 1 ] && data="$work/run-warm-up/data"
    export XDG_DATA_HOME="$data" XDG_CACHE_HOME="$folders/cache"
    # The launch time is taken inside the time limit's own process, as late as the shell allows:
    # the next thing is exec, so neither `timeout` nor this shell counts.
    exec timeout 30 bash -c 'ORVANI_BENCH_T0="${EPOCHREALTIME/./}000" exec "$0" "$@"' "$agent" --offscreen \
      --device 1080x1920 --bench-first-frame 2>"$folders/stderr"
  ) | grep '^first-frame ' || {
    echo "run $run printed no first-frame line; its log:" >&2
    tail -n 20 "$folders/stderr" >&2
    return 1
  }
}

field() { sed -n "s/.*[[:space:]]$1=\([^[:space:]]*\).*/\1/p"; }

launch warm-up >/dev/null
: >"$work/results"
for run in $(seq 1 "$runs"); do
  line=$(launch "$run")
  pre=$(field pre_main_ms <<<"$line")
  main=$(field main_to_frame_ms <<<"$line")
  rss=$(field peak_rss_kb <<<"$line")
  stages=""
  for stage in app window launch paint show; do stages="$stages $(field ${stage}_ms <<<"$line")"; done
  echo "$pre $main $rss$stages" >>"$work/results"
done

# median, minimum and maximum of one column of the results
stats() {
  awk -v column="$1" '{ print $column }' "$work/results" | sort -g | awk '
    { value[NR] = $1 }
    END {
      median = NR % 2 ? value[(NR + 1) / 2] : (value[NR / 2] + value[NR / 2 + 1]) / 2
      printf "%10.1f %10.1f %10.1f", median, value[1], value[NR]
    }'
}
awk '{ printf "%s %.3f\n", $0, $1 + $2 }' "$work/results" >"$work/with-total"
mv "$work/with-total" "$work/results"

launches="first launches"
[ "$again" = 1 ] && launches="later launches, the warm-up run's data folder kept"
echo "orvani-agent start-up, offscreen 1080x1920, $runs runs (after 1 warm-up run), $launches"
printf '%-32s %10s %10s %10s\n' "" median min max
printf '%-32s %s\n' "exec -> main (ms)" "$(stats 1)"
printf '%-32s %s\n' "main -> first splash frame (ms)" "$(stats 2)"
printf '%-32s %s\n' "  application object (ms)" "$(stats 4)"
printf '%-32s %s\n' "  window made and shown (ms)" "$(stats 5)"
printf '%-32s %s\n' "  launch, first engine frame (ms)" "$(stats 6)"
printf '%-32s %s\n' "  paint of the tree (ms)" "$(stats 7)"
printf '%-32s %s\n' "  rest of the first show (ms)" "$(stats 8)"
printf '%-32s %s\n' "exec -> first splash frame (ms)" "$(stats 9)"
printf '%-32s %s\n' "peak resident memory (kB)" "$(stats 3)"
