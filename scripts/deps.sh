#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, when any is missing.
# Usage: scripts/deps.sh [--fuzz]; with --fuzz also clang and its libFuzzer, for fuzz/run.sh.
set -euo pipefail

fuzz=false
case ${1:-} in
  "") ;;
  --fuzz) fuzz=true ;;
  -h|--help) echo "usage: scripts/deps.sh [--fuzz]   (--fuzz: also clang and libFuzzer for fuzz/run.sh)"; exit 0 ;;
  *) echo "scripts/deps.sh: unknown option '$1' (try --help)" >&2; exit 2 ;;
esac

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-qpa-plugins qtkeychain-qt6-dev qt6-positioning-dev libqt6positioning6-plugins
  libpng-dev libexif-dev libfontconfig-dev
  nlohmann-json3-dev libsimdjson-dev libsqlite3-dev libssl-dev openssl ca-certificates libcpp-httplib-dev zlib1g-dev sqlite3 libcurl4-openssl-dev
  libboost-dev libjpeg62-turbo-dev
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-thai-tlwg fonts-dejavu-core
  dbus dbus-x11 gnome-keyring xvfb xauth
  wrk curl jq trickle iproute2
  chromium libnss3-tools
  emscripten fonts-tlwg-loma-ttf
)
# Node.js and npm for the web tests' DevTools client: Debian's, unless a node is there already
# (another build of Node.js brings its own npm, which Debian's npm package would clash with).
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)

$fuzz && packages+=(clang libclang-rt-14-dev)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
