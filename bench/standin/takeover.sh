#!/usr/bin/env bash
# The reset-and-guess attack on an agent's sign-in, for a while (default 10 minutes): over and
# over, ask for a new PIN of the demo agent (forgotpassword, which needs only the service key)
# and send 5 random PIN guesses (memberlogin). Prints a line per minute with the answers so far
# and, at the end, whether any guess signed in. Exits 1 when one did.
#
# usage: bench/standin/takeover.sh [BUILD_DIR] [SECONDS]     (defaults: build/default 600)
# needs: curl, jq, openssl
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${1:-$root/build/default}"
seconds="${2:-600}"

source "$here/standin.sh"
start_standin "$build"
victim=0812345678

declare -A answers=()
cycles=0 guesses=0 signed_in=0
code() { jq -r '.returnCode // "none"' 2> /dev/null <<< "$1" || echo none; }
report() {
    local line="" name
    for name in "${!answers[@]}"; do line+=" $name×${answers[$name]}"; done
    printf '%4ds: %d cycles, %d guesses; answers:%s\n' "$((SECONDS - start))" "$cycles" "$guesses" "$line"
}

echo "orvani-standin on port $port; attacking $victim for ${seconds}s"
start=$SECONDS next_report=60
while (( SECONDS - start < seconds )); do
    reset="$(post forgotpassword "{\"mobile\":\"$victim\",\"type\":1}")"
    answers["forgotpassword:$(code "$reset")"]=$(( ${answers["forgotpassword:$(code "$reset")"]:-0} + 1 ))
    for _ in 1 2 3 4 5; do
        guess="$(printf '%04d' $(( RANDOM % 10000 )))"
        reply="$(post memberlogin "{\"username\":\"$victim\",\"password\":\"$guess\"}")"
        answer="$(code "$reply")"
        answers["memberlogin:$answer"]=$(( ${answers["memberlogin:$answer"]:-0} + 1 ))
        guesses=$((guesses + 1))
        [[ "$answer" == 0000 ]] && signed_in=$((signed_in + 1))
    done
    cycles=$((cycles + 1))
    if (( SECONDS - start >= next_report )); then
        report
        next_report=$((next_report + 60))
    fi
done
report
echo "locks the stand-in logged:"
grep "locked for" "$work/standin.log" | sed 's/^/  /' || true
if (( signed_in > 0 )); then
    echo "result: SIGNED IN $signed_in times as $victim"
    exit 1
fi
echo "result: no guess signed in"
