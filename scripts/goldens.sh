#!/usr/bin/env bash
# Regenerates the golden screenshots in tests/goldens: builds the default preset, plays the
# end-to-end tours (all of them, or those whose test names match REGEX) and keeps their shots
# as the new goldens. Look at what changed before committing: `git diff --stat tests/goldens`,
# and each changed picture against its old one (the failing test's NAME.side.png shows both).
#
#   scripts/goldens.sh [REGEX]     e.g. scripts/goldens.sh 'income'
set -euo pipefail
cd "$(dirname "$0")/.."

case "${1:-}" in
  -h|--help) sed -n '2,7p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
  -*) echo "goldens.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
esac
regex=${1:-.}

[ -f build/default/CMakeCache.txt ] || cmake --preset default >/dev/null
cmake --build --preset default -j "${JOBS:-4}"
ORVANI_GOLDENS=keep scripts/session.sh ctest --preset default -R "^e2e\..*($regex)" --output-on-failure
git status --short tests/goldens
