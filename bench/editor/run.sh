#!/usr/bin/env bash
# The shop editor of the real app on the Qt platform, offscreen at 1080 × 1920, against the
# stand-in over loopback. Each measurement runs on a phone of its own (fresh data, caches and
# keyring) against a stand-in with fresh demo data, on the port this build calls.
#
#   bench/editor/run.sh BUILD_DIR [OPENS] [VISITS]
#
#   1. OPENS times (default 15): the release on a row of "my shops" to the first painted frame
#      of the editor with its loaded form, and to the first frame after the slide-in; the peak
#      resident memory over those visits.
#   2. VISITS visits (default 20) to the editor and back: display objects in the tree, objects
#      of the editors still alive, resident memory and malloc's heap in use, back on the list
#      after the first and after the last visit.
#   3. A 4000 × 3000 photo of about 6 MB chosen as the shop picture: from the choice to the
#      library's answer (decoded, scaled, written as JPEG), to the preview on screen (the editor
#      waits 500 ms on purpose), and the upload of the written JPEG; the peak resident memory
#      from the choice to the upload's reply.
set -euo pipefail

if [ $# -lt 1 ] || [ "$1" = --help ]; then
  echo "usage: $0 BUILD_DIR [OPENS] [VISITS]" >&2
  [ $# -ge 1 ] && exit 0
  exit 2
fi
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
opens=${2:-15} visits=${3:-20}
bench="$build/bench/editor/orvani-bench-editor"
[ -x "$bench" ] || { echo "no $bench: build it first" >&2; exit 2; }
# shellcheck source=../common/against_standin.sh
source "$root/bench/common/against_standin.sh"

# One measurement on a fresh phone against fresh demo data; prints the benchmark's line.
measure() {
  local name=$1 line
  shift
  mkdir -p "$work/$name/phone"
  standin=$("$root/scripts/standin.sh" "$build" "$certs" "$work/$name/standin" "$port")
  line=$(HOME="$work/$name/phone" XDG_DATA_HOME="$work/$name/phone/data" XDG_CACHE_HOME="$work/$name/phone/cache" \
    XDG_CONFIG_HOME="$work/$name/phone/config" "$root/scripts/session.sh" "$bench" "$@" 2>"$work/$name/stderr") || {
    # This runs in a subshell of its own, whose stand-in the script's trap does not know.
    kill "$standin" 2>/dev/null || true
    echo "$name: the benchmark failed; its log:" >&2
    tail -n 20 "$work/$name/stderr" >&2
    exit 1
  }
  kill "$standin"
  # The next stand-in listens on the same port.
  while kill -0 "$standin" 2>/dev/null; do sleep 0.1; done
  standin=
  echo "$line"
}

"$bench" --write-photo "$work/photo.jpg" --size 4000x3000 --bytes 6000000 >/dev/null

opened=$(measure opens --visits "$opens")
echo "1. my shops → editor, $opens opens (the editor slides in over 200 ms)"
printf '   release → first frame with the form: median %s ms, 90th percentile %s ms, most %s ms\n' \
  "$(field release_to_form_median_ms "$opened")" "$(field release_to_form_p90_ms "$opened")" \
  "$(field release_to_form_max_ms "$opened")"
printf '   release → first frame after the slide-in: median %s ms\n' "$(field release_to_settled_median_ms "$opened")"
printf '   peak resident memory over the opens: %s kB\n' "$(field peak_rss_kb "$opened")"

visited=$(measure visits --visits "$visits")
echo "2. $visits visits to the editor and back (on the list after the visit)"
printf '   %-16s %14s %14s %12s %12s\n' "" "tree objects" "editor alive" "RSS kB" "heap kB"
for when in first last; do
  printf '   %-16s %14s %14s %12s %12s\n' "after visit $([ $when = first ] && echo 1 || echo "$visits")" \
    "$(field objects_$when "$visited")" "$(field editor_alive_$when "$visited")" \
    "$(field rss_${when}_kb "$visited")" "$(field heap_${when}_kb "$visited")"
done

photo=$(measure photo --photo "$work/photo.jpg")
echo "3. shop picture from the library: $(field photo_size "$photo"), $(field photo_bytes "$photo") bytes"
printf '   choice → library answer (decode, scale, JPEG of %s, %s bytes): %s ms\n' \
  "$(field written_size "$photo")" "$(field written_bytes "$photo")" "$(field choice_to_answer_ms "$photo")"
printf '   answer → preview on screen: %s ms (500 ms of it the editor waits on purpose)\n' \
  "$(field answer_to_preview_ms "$photo")"
printf '   choice → preview faded in: %s ms\n' "$(field choice_to_preview_whole_ms "$photo")"
printf '   upload to the stand-in (overlay shown → reply): %s ms; refused: %s\n' "$(field upload_ms "$photo")" \
  "$(field refused "$photo")"
printf '   resident memory before the choice %s kB, peak until the reply %s kB\n' "$(field rss_before_kb "$photo")" \
  "$(field peak_rss_kb "$photo")"
