#!/usr/bin/env bash
# Starts the stand-in service with the demo data in the background and waits until it listens.
# Usage: scripts/standin.sh BUILD_DIR CERTS_DIR DATA_DIR PORT [STANDIN_OPTION...]; prints the
# stand-in's PID. The options go to the stand-in as they are (--album-photos 60, say).
set -euo pipefail
build=$1 certs=$2 data=$3 port=$4
shift 4

# The data folder and the log hold the database, the keys and the SMS texts: the owner's only.
umask 077
mkdir -p "$certs" "$data"
log="$data/standin.log"
# Stand-ins of tests side by side share the certificates' folder: the first one makes them, the
# others wait here until it listens (this script holds the lock until it exits; the stand-in
# itself does not inherit it).
exec 9>"$certs/.lock"
flock 9
"$build/standin/orvani-standin" --port "$port" --certs "$certs" --data "$data" --seed demo "$@" >"$data/standin.out" 2>"$log" 9>&- &
pid=$!
for _ in $(seq 1 100); do
  if grep -q "listening on" "$data/standin.out" 2>/dev/null; then
    echo "$pid"
    exit 0
  fi
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "the stand-in service did not start:" >&2
    cat "$log" >&2
    exit 1
  fi
  sleep 0.1
done
echo "the stand-in service did not start listening within 10 s" >&2
kill "$pid" 2>/dev/null || true
exit 1
