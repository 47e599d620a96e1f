#!/usr/bin/env bash
# Runs a command in a network of its own: a fresh network namespace with its loopback up. A
# tour's stand-in listens on the build's one port (the app's service address is part of the
# build), so tours can only run side by side when each has a loopback of its own. Needs root;
# elsewhere it fails at once and the tests run one at a time.
#
#   tests/e2e/own_network.sh COMMAND [ARGUMENTS...]
set -euo pipefail
if [ $# -lt 1 ]; then
  echo "usage: $0 COMMAND [ARGUMENTS...]" >&2
  exit 2
fi
[ "$(id -u)" -eq 0 ] || { echo "$0: a network of its own needs root" >&2; exit 1; }
command -v ip >/dev/null || { echo "$0: no ip (iproute2)" >&2; exit 1; }
exec unshare --net sh -c 'ip link set lo up && exec "$@"' sh "$@"
