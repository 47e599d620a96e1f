#!/usr/bin/env bash
# Holds a tour's screenshots against their goldens (orvani-shots compare), or, with
# ORVANI_GOLDENS=keep in the environment, keeps the shots as the new goldens. Shared by the Qt
# and the web tours. Prints why and exits 1 when they differ.
# Usage: hold_to_goldens.sh BUILD_DIR SHOTS_DIR GOLDENS_DIR
set -euo pipefail
tool="$1/platform/shots/orvani-shots" shots=$2 goldens=$3
if [ "${ORVANI_GOLDENS:-}" = keep ]; then
  "$tool" keep "$shots" "$goldens" || { echo "FAIL: cannot keep the goldens"; exit 1; }
else
  "$tool" compare "$goldens" "$shots" || {
    echo "FAIL: shots differ from their goldens in $goldens: see $shots/index.html; once the change is meant, scripts/goldens.sh regenerates them"
    exit 1
  }
fi
