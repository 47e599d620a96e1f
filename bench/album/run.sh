#!/usr/bin/env bash
# The shop album of the real app on the Qt platform, offscreen at 1080 × 1920, against the
# stand-in over loopback, on a fresh phone (fresh data, caches and keyring) and a stand-in with
# fresh demo data whose demo album holds PHOTOS photos (default 60), on the port this build calls.
#
#   bench/album/run.sh BUILD_DIR [PHOTOS]
#
# The demo shop's album opened from its editor twice, back to the editor in between: the first
# visit downloads every photo from the stand-in, the second finds them all in the phone's cache.
# For each: the release on the album's button to the first painted frame with every photo in the
# grid and with every photo fully faded in, the pictures the stand-in served meanwhile (from its
# log) and the peak resident memory.
set -euo pipefail

usage="usage: $0 BUILD_DIR [PHOTOS]"
case "${1:-}" in
  -h | --help) echo "$usage"; exit 0 ;;
  "") echo "$usage" >&2; exit 2 ;;
esac
[ -d "$1" ] || { echo "$0: no build folder $1" >&2; exit 2; }
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
photos=${2:-60}
[[ "$photos" =~ ^[1-9][0-9]*$ ]] && [ "$photos" -le 100 ] || { echo "$0: PHOTOS must be 1 to 100, not $photos" >&2; exit 2; }
bench="$build/bench/album/orvani-bench-album"
[ -x "$bench" ] || { echo "no $bench: build it first" >&2; exit 2; }
# shellcheck source=../common/against_standin.sh
source "$root/bench/common/against_standin.sh"

mkdir -p "$work/phone"
standin=$("$root/scripts/standin.sh" "$build" "$certs" "$work/standin" "$port" --album-photos "$photos")
line=$(HOME="$work/phone" XDG_DATA_HOME="$work/phone/data" XDG_CACHE_HOME="$work/phone/cache" \
  XDG_CONFIG_HOME="$work/phone/config" "$root/scripts/session.sh" "$bench" --photos "$photos" \
  --standin-log "$work/standin/standin.log" 2>"$work/stderr") || {
  echo "the benchmark failed; its log:" >&2
  tail -n 20 "$work/stderr" >&2
  exit 1
}

echo "the demo shop's album of $photos photos, opened from its editor (it slides up over 400 ms)"
printf '   %-30s %18s %18s %16s %14s\n' "" "all in the grid" "all faded in" "pictures served" "peak RSS"
for visit in first second; do
  printf '   %-30s %15s ms %15s ms %16s %11s kB\n' \
    "$([ $visit = first ] && echo "1st visit (downloads)" || echo "2nd visit (from the cache)")" \
    "$(field ${visit}_placed_ms "$line")" "$(field ${visit}_opaque_ms "$line")" "$(field ${visit}_served "$line")" \
    "$(field ${visit}_peak_rss_kb "$line")"
done
echo "   (from the release on the album's button; resident memory before the first visit" \
  "$(field rss_before_kb "$line") kB)"
served=$(field second_served "$line")
[ "$served" = 0 ] || { echo "the second visit downloaded $served pictures: the cache was not used" >&2; exit 1; }
