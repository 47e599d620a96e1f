# What the web tests' scripts share; sourced, with `here` and `root` set.

# Exits 77 (skipped) when SITE holds no built web app; else makes sure of the npm packages.
need_site() {  # SITE
  if [ ! -f "$1/index.html" ]; then
    echo "SKIPPED: no web build in $1 (cmake --preset web && cmake --build --preset web)"
    exit 77
  fi
  "$here/npm_ready.sh"
}

# A fresh stand-in with the demo data in DATA_DIR serving SITE on a free port: sets `pid` and
# `port`, and stops it when the script exits; NAME=VALUE pairs go into the stand-in's environment.
start_standin() {  # BUILD_DIR DATA_DIR SITE [NAME=VALUE...]
  local build=$1 data=$2 site=$3
  shift 3
  pid=$(env "$@" "$root/scripts/standin.sh" "$build" "$root/.standin/certs" "$data" 0 --web "$site")
  trap 'kill "$pid" 2>/dev/null || true' EXIT
  port=$(sed -n 's/^orvani-standin listening on https:\/\/127\.0\.0\.1:\([0-9]*\)$/\1/p' "$data/standin.out")
}
