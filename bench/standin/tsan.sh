#!/usr/bin/env bash
# The stand-in under ThreadSanitizer: builds the `tsan` preset (the stand-in and its tests
# alone), runs its tests, then the load benchmark against the instrumented stand-in. Any report
# fails the run; reports of the stand-in itself are kept in build/tsan/tsan-report.*.
#
# usage: bench/standin/tsan.sh
# needs: what bench/standin/load.sh needs
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
cd "$root"

cmake --preset tsan > /dev/null
cmake --build --preset tsan -j "${JOBS:-$(nproc)}"
ctest --preset tsan -j "${JOBS:-$(nproc)}"

rm -f build/tsan/tsan-report.*
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 log_path=$root/build/tsan/tsan-report" \
    bench/standin/load.sh build/tsan 20000
if compgen -G "build/tsan/tsan-report.*" > /dev/null; then
    echo "tsan.sh: ThreadSanitizer reports from the stand-in under load:" >&2
    cat build/tsan/tsan-report.* >&2
    exit 1
fi
echo "tsan.sh: no ThreadSanitizer report"
