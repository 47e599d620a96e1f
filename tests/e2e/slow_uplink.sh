#!/usr/bin/env bash
# Runs a command with its uplink slowed to about KBPS kB/s by trickle, with trickle set up before
# the command starts a thread (see trickle_settle.c).
#
#   tests/e2e/slow_uplink.sh BUILD_DIR KBPS COMMAND [ARGUMENTS...]
set -euo pipefail
if [ $# -lt 3 ]; then
  echo "usage: $0 BUILD_DIR KBPS COMMAND [ARGUMENTS...]" >&2
  exit 2
fi
settle="$(cd "$1" && pwd)/tests/e2e/libtrickle_settle.so"
kbps=$2
shift 2
[ -f "$settle" ] || { echo "no $settle: build it first" >&2; exit 2; }
# trickle replaces LD_PRELOAD with its own library; the settling one goes after it, so that its
# read() is trickle's.
exec trickle -s -u "$kbps" sh -c 'LD_PRELOAD="$LD_PRELOAD $0" exec "$@"' "$settle" "$@"
