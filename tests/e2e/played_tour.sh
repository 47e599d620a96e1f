#!/usr/bin/env bash
# Writes the copy of a tour that a test plays, on standard output.
# Usage: played_tour.sh BUILD_DIR TOUR
#
# Tours are written for the README's demo PINs (1234 for 0812345678, 5678 for 0898765432). The
# copy types the build's demo PINs instead (ORVANI_DEMO_PIN, ORVANI_DEMO_PIN_SECOND), also where
# four digit keys are tapped one after another (`tap key`), and every
# other PIN it types (a new PIN, say) as one of the spare PINs below, so that a build with
# distinctive demo PINs searches for values that occur nowhere else. The copy lives elsewhere:
# the pictures it picks are still those next to the tour.
set -euo pipefail
build=$1 tour=$2
spare_pins=(8061 2957 6804 3172 9540)
setting() { sed -n "s/^$1:STRING=//p" "$build/CMakeCache.txt"; }
pin=$(setting ORVANI_DEMO_PIN) pin2=$(setting ORVANI_DEMO_PIN_SECOND)
[ -n "$pin" ] && [ -n "$pin2" ] || { echo "no demo PINs in $build/CMakeCache.txt" >&2; exit 1; }

awk -v demo="1234=$pin 5678=$pin2" -v spare="${spare_pins[*]}" -v folder="$(cd "$(dirname "$tour")" && pwd)" '
  BEGIN {
    n = split(demo, pairs, " ")
    for (i = 1; i <= n; i++) { split(pairs[i], kv, "="); as[kv[1]] = kv[2]; used[kv[2]] = 1 }
    count = split(spare, spares, " ")
  }
  function pinFor(typed) {
    if (!(typed in as)) {
      for (i = 1; i < count && (spares[i] in used); i++) {}
      as[typed] = spares[i]; used[spares[i]] = 1
    }
    return as[typed]
  }
  # Four digits typed one key at a time, and nothing else between them, are a PIN too.
  function flushKeys(   i, typed) {
    if (keys == 4) {
      typed = ""
      for (i = 1; i <= 4; i++) typed = typed digit[i]
      typed = pinFor(typed)
      for (i = 1; i <= 4; i++) line[i] = "tap key \"" substr(typed, i, 1) "\""
    }
    for (i = 1; i <= keys; i++) print line[i]
    keys = 0
  }
  /^tap key "[0-9]"$/ { keys++; line[keys] = $0; digit[keys] = substr($0, 10, 1); next }
  { flushKeys() }
  /^type .* "[0-9][0-9][0-9][0-9]"$/ {
    typed = substr($0, length($0) - 4, 4)
    $0 = substr($0, 1, length($0) - 5) pinFor(typed) "\""
  }
  /^pick / && $2 != "cancel" && $2 !~ /^[\/$]/ { $2 = folder "/" $2 }
  { print }
  END { flushKeys() }' "$tour"
