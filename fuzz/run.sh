#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer under ASan and UBSan in build/fuzz and runs
# each for the given time, starting from its seeds in fuzz/corpus/NAME (the corpus it grows is
# kept in build/fuzz/corpus/NAME). Prints, per target, the runs, runs per second and coverage.
# Not part of ./test.
set -euo pipefail
usage="usage: fuzz/run.sh [--seconds N] [--jobs N] [TARGET...]
  --seconds N   how long each target runs (default 180)
  --jobs N      build jobs (default 4)
  TARGET        reply, tour_script or picture_size (default: all three)"

seconds=180 jobs=4 targets=()
while [ $# -gt 0 ]; do
  case $1 in
    -h|--help) echo "$usage"; exit 0 ;;
    --seconds) [[ ${2:-} =~ ^[0-9]+$ ]] || { echo "fuzz/run.sh: --seconds takes a number" >&2; exit 2; }; seconds=$2; shift 2 ;;
    --jobs) [[ ${2:-} =~ ^[0-9]+$ ]] || { echo "fuzz/run.sh: --jobs takes a number" >&2; exit 2; }; jobs=$2; shift 2 ;;
    reply|tour_script|picture_size) targets+=("$1"); shift ;;
    *) echo "fuzz/run.sh: unknown argument '$1'" >&2; echo "$usage" >&2; exit 2 ;;
  esac
done
[ ${#targets[@]} -gt 0 ] || targets=(reply tour_script picture_size)

root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" --fuzz
build="$root/build/fuzz"
flags="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DORVANI_WITH_QT=OFF -DORVANI_WITH_BENCH=OFF -DBUILD_TESTING=OFF -DORVANI_WITH_FUZZ=ON >/dev/null
cmake --build "$build" -j "$jobs" --target "${targets[@]/#/fuzz_}"

# The reply target makes and removes a folder tree per input: in memory that costs little.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  TMPDIR=$(mktemp -d /dev/shm/orvani-fuzz-XXXXXX)
  export TMPDIR
  trap 'rm -rf "$TMPDIR"' EXIT
fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
summary=()
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus" "$build/crashes/$target"
  dict=()
  [ -f "$root/fuzz/$target.dict" ] && dict=(-dict="$root/fuzz/$target.dict")
  log="$build/$target.log"
  echo "== $target for $seconds s (log: $log)"
  status=0
  "$build/fuzz/fuzz_$target" -max_len=1048576 -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 \
    -print_final_stats=1 -artifact_prefix="$build/crashes/$target/" "${dict[@]}" \
    "$corpus" "$root/fuzz/corpus/$target" >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  coverage=$(grep -Eo 'cov: [0-9]+ ft: [0-9]+' "$log" | tail -n 1)
  line="$target: runs $runs, $speed runs/s, $coverage"
  [ "$status" -eq 0 ] || line="$line, FAILED ($status): see $log and $build/crashes/$target"
  echo "$line"
  summary+=("$line")
done
echo "== summary"
printf '%s\n' "${summary[@]}"
for line in "${summary[@]}"; do [[ $line != *FAILED* ]] || exit 1; done
