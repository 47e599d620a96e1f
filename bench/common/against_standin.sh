# What the benchmarks that play the real app against the stand-in share, sourced with the build
# folder in $build: the stand-in's port and CA folder from the build's settings ($port,
# $certs), a work folder ($work) removed at the end with the stand-in the script started
# ($standin, its PID), and field NAME LINE, the value of NAME=value in a benchmark's line.
port=$(sed -n 's/^ORVANI_HOST_PRO:STRING=.*:\([0-9]*\)$/\1/p' "$build/CMakeCache.txt")
ca=$(sed -n 's/^ORVANI_DEV_CA_FILE:FILEPATH=//p' "$build/CMakeCache.txt")
[ -n "$port" ] && [ -n "$ca" ] || { echo "$build was not configured with a stand-in port and CA file" >&2; exit 2; }
certs=$(dirname "$ca")

work=$(mktemp -d)
standin=
cleanup() {
  if [ -n "$standin" ]; then kill "$standin" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

field() { sed -n "s/.*\(^\|[[:space:]]\)$1=\([^[:space:]]*\).*/\2/p" <<<"$2"; }
