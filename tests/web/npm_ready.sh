#!/usr/bin/env bash
# Installs the web tests' npm packages (playwright-core alone, no browser of its own) from the
# lock file when they are missing: `npm ci`, one caller at a time.
set -euo pipefail
cd "$(dirname "$0")"
[ -f node_modules/playwright-core/package.json ] && exit 0
exec 9>.npm-ready.lock
flock 9
[ -f node_modules/playwright-core/package.json ] && exit 0
npm ci --no-audit --no-fund --loglevel=error
