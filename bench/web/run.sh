#!/usr/bin/env bash
# The web app beside the Qt build: the compressed download, load → first splash frame, the
# 10,000-shop reply → first frame with rows, and the CPU of a frame while a finger drags that
# list. The web figures come from headless Chromium as a phone (tests/web/phone.mjs) against the
# stand-in serving the site; the Qt ones from the same measurements of the Qt build
# (bench/startup, the tableview benchmark at 10,000 rows).
#
#   bench/web/run.sh BUILD_DIR [SITE_DIR] [RUNS] [FRAMES]
#
# BUILD_DIR: the default build (the stand-in, the Qt app and its benchmarks); SITE_DIR: the web
# app (default build/web/site, with webapp/add_to_site.sh applied); RUNS cold loads (default 5);
# FRAMES dragging frames (default 300). Goals: compressed app under 3 MB, load → first frame
# under 1 s, drag p95 under 4 ms a frame. ORVANI_WEB_PROFILE=FILE also writes the renderer's CPU
# profile of the drag to FILE and prints where it went.
set -euo pipefail
case ${1:-} in
  -h|--help|"") echo "usage: bench/web/run.sh BUILD_DIR [SITE_DIR] [RUNS] [FRAMES]"; [ -n "${1:-}" ]; exit $? ;;
esac
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "$1" && pwd)
site=$(cd "${2:-$root/build/web/site}" && pwd)
runs=${3:-5} frames=${4:-300}
[ -f "$site/index.html" ] || { echo "no web app in $site: webapp/build.sh first" >&2; exit 2; }
tableview="$build/bench/tableview/orvani-bench-tableview"
[ -x "$build/standin/orvani-standin" ] && [ -x "$tableview" ] || { echo "build $build first" >&2; exit 2; }
"$root/tests/web/npm_ready.sh"
work=$(mktemp -d)
pid=
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT

echo "== download"
gz() { gzip -9 -c "$1" | wc -c; }
total_raw=0 total_gz=0
while read -r file; do
  raw=$(stat -c %s "$site/$file") packed=$(gz "$site/$file")
  total_raw=$((total_raw + raw)) total_gz=$((total_gz + packed))
  printf '  %-28s %9d bytes, %9d gzip -9\n' "$file" "$raw" "$packed"
done < <(cd "$site" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
printf 'web app: %d bytes, %d compressed (gzip -9; goal under 3 MB)\n' "$total_raw" "$total_gz"
strip --strip-all -o "$work/orvani-agent" "$build/platform/qt/orvani-agent"
tar -C "$root" -cf "$work/assets.tar" assets
printf 'Qt app: %d bytes stripped, %d compressed, and its pictures %d compressed; Qt 6 itself (%s) not counted\n' \
  "$(stat -c %s "$work/orvani-agent")" "$(gz "$work/orvani-agent")" "$(gz "$work/assets.tar")" \
  "$(ldd "$build/platform/qt/orvani-agent" | grep -c 'libQt6')"' libraries'

echo "== the web app in Chromium as a phone (412 x 915 at 2.625)"
XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" "$tableview" --prepare "$work/reply.json" --rows 10000 2>/dev/null
cp -r "$site" "$work/site"
mkdir -p "$work/site/tour"
cat >"$work/site/tour/list.tour" <<'TOUR'
wait 300
expect scene view.login
wait 2300
type #1 "0812345678"
type #2 "1234"
tap "เข้าสู่ระบบ"
expect scene view.home
wait 300
tap "ร้านค้าของฉัน"
expect text "ทั้งหมด 10000 ร้านค้า"
wait 1000
shot list
TOUR
pid=$("$root/scripts/standin.sh" "$build" "$root/.standin/certs" "$work/standin" 0 --web "$work/site")
port=$(sed -n 's/^orvani-standin listening on https:\/\/127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/standin/standin.out")
node "$here/bench.mjs" --origin "https://localhost:$port" --ca "$root/.standin/certs/ca.pem" --work "$work/chromium" \
  --reply "$work/reply.json" --picture "$root/assets/avatar-sample@2x.jpg" --runs "$runs" --frames "$frames" \
  ${ORVANI_WEB_PROFILE:+--profile "$ORVANI_WEB_PROFILE"}

echo "== the Qt build, offscreen at 1080 x 1920"
"$root/bench/startup/run.sh" "$build" "$runs" | tail -n 3 | sed 's/^/  /'
export XDG_DATA_HOME="$work/qt-data" XDG_CACHE_HOME="$work/qt-cache"
"$tableview" --prepare "$work/qt-reply.json" --rows 10000 2>/dev/null
line=$("$tableview" --reply "$work/qt-reply.json" --frames "$frames" 2>"$work/qt.log")
field() { sed -n "s/.*[[:space:]]$1=\([^[:space:]]*\).*/\1/p" <<<" $line"; }
echo "Qt 10000-shop reply -> first frame with rows: $(field reply_to_frame_ms) ms"
echo "Qt drag CPU per frame: median $(field frame_cpu_median_ms) ms, p95 $(field frame_cpu_p95_ms) ms, most $(field frame_cpu_max_ms) ms"
