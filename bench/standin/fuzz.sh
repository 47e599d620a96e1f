#!/usr/bin/env bash
# Fuzzes the stand-in's request handling through its HTTP layer with libFuzzer under the address
# and undefined-behaviour sanitizers: builds orvani-standin-fuzz-request with clang in
# build/fuzz, copies the seed corpus (standin/fuzz/corpus) to build/fuzz/corpus and runs for
# SECONDS with inputs up to 1 MB. libFuzzer prints the runs, runs per second and coverage; a
# finding stops the run with its input saved in build/fuzz-standin/ and a non-zero exit.
#
# usage: bench/standin/fuzz.sh [SECONDS]     (default 600)
# needs: clang, libclang-rt-14-dev
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
seconds="${1:-600}"
build="$root/build/fuzz-standin"
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"

command -v clang++ > /dev/null || { echo "fuzz.sh: clang++ is missing (Debian package: clang)" >&2; exit 2; }
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANI_WITH_QT=OFF -DORVANI_WITH_APP=OFF -DORVANI_WITH_BENCH=OFF \
    -DBUILD_TESTING=OFF -DORVANI_WITH_FUZZ=ON -DORVANI_STANDIN_PIN_ITERATIONS=1 \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" > /dev/null
cmake --build "$build" -j "${JOBS:-4}" --target orvani-standin-fuzz-request

mkdir -p "$build/corpus"
cp -n "$root/standin/fuzz/corpus/"* "$build/corpus/"
cd "$build"
./standin/fuzz/orvani-standin-fuzz-request -max_len=1048576 -max_total_time="$seconds" -rss_limit_mb=4096 \
    -timeout=30 -print_final_stats=1 corpus
