#!/usr/bin/env bash
# Builds the app for the browser into build/web/site (see platform/web/CMakeLists.txt):
# installs the npm packages with the C sources it compiles when they are missing, configures
# the `web` preset once and builds it. Options are passed on to the configure step.
set -euo pipefail
cd "$(dirname "$0")/../.."
for option in "$@"; do
  case "$option" in
    -h|--help)
      echo "usage: platform/web/build.sh [-DNAME=VALUE...]"
      echo "Builds the browser app with Debian's emscripten into build/web/site; -D options go to"
      echo "the configure step (for example -DORVANI_HOST_PRO=localhost:8443)."
      exit 0 ;;
    -D*) ;;
    *) echo "platform/web/build.sh: unknown option $option (try --help)" >&2; exit 2 ;;
  esac
done
if [ ! -f platform/web/node_modules/better-sqlite3/deps/sqlite3/sqlite3.c ] ||
   [ ! -f platform/web/node_modules/@nozbe/simdjson/src/simdjson.cpp ]; then
  npm ci --ignore-scripts --no-audit --no-fund --prefix platform/web >/dev/null
fi
# Debian's emscripten runs its optimiser on node and needs Debian's node modules (acorn), which
# a node installed from elsewhere does not look for.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
# A configure that failed leaves a cache without build.ninja: configure again then.
if [ ! -f build/web/build.ninja ] || [ $# -gt 0 ]; then
  cmake --preset web "${launcher[@]}" "$@" >/dev/null
fi
cmake --build --preset web -j "${ORVANI_WEB_JOBS:-4}"
