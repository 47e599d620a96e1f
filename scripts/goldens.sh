#!/usr/bin/env bash
# Regenerates the golden screenshots in tests/goldens: builds the default preset and the web
# app, plays the end-to-end tours of the Qt app and of the web app in Chromium (all of them, or
# those whose test names match REGEX, such as e2e.income_tour or web.demo_tour) and keeps their
# shots as the new goldens. Look at what changed before committing: `git diff --stat tests/goldens`,
# and each changed picture against its old one (the failing test's NAME.side.png shows both).
#
#   scripts/goldens.sh [REGEX]     e.g. scripts/goldens.sh income, scripts/goldens.sh '^web\.'
set -euo pipefail
cd "$(dirname "$0")/.."

case "${1:-}" in
  -h|--help) sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
  -*) echo "goldens.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
esac
regex=${1:-.}

[ -f build/default/CMakeCache.txt ] || cmake --preset default >/dev/null
cmake --build --preset default -j "${JOBS:-4}"
webapp/build.sh
# The tour tests whose whole names match REGEX.
tests=$(ctest --preset default -N | sed -n 's/^ *Test *#[0-9]*: \(\(e2e\|web\)\.[^ ]*\)$/\1/p' | grep -E -- "$regex" || true)
[ -n "$tests" ] || { echo "goldens.sh: no tour test matches $regex" >&2; exit 2; }
ORVANI_GOLDENS=keep scripts/session.sh ctest --preset default -R "^($(echo $tests | sed 's/\./\\./g; s/ /|/g'))\$" --output-on-failure
git status --short tests/goldens
