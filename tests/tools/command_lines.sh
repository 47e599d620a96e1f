#!/usr/bin/env bash
# Every program's command line: --help answers on standard output with exit 0, an option the
# program does not know is named as unknown with a non-zero exit, and the programs whose help
# lists their options one a line say what each one does.
# Usage: command_lines.sh BUILD_DIR
set -uo pipefail
build=$1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

programs=(platform/qt/orvani-agent standin/orvani-standin tools/orvani-assetgen)
for bench in album/orvani-bench-album editor/orvani-bench-editor income/orvani-bench-income \
             tableview/orvani-bench-tableview standin/orvani-bench-standin-attack; do
  [ -x "$build/bench/$bench" ] && programs+=("bench/$bench")
done
# One a line: "  --name ..." followed by what it does.
described=(platform/qt/orvani-agent bench/album/orvani-bench-album bench/editor/orvani-bench-editor)

for program in "${programs[@]}"; do
  name=$(basename "$program")
  help=$(QT_QPA_PLATFORM=offscreen "$build/$program" --help 2>/dev/null) || fail "$name --help exits $?"
  [ -n "$help" ] || fail "$name --help prints nothing"
  for bad in --bogus -x; do
    err=$(QT_QPA_PLATFORM=offscreen "$build/$program" "$bad" 2>&1 >/dev/null)
    status=$?
    [ "$status" -ne 0 ] || fail "$name $bad exits 0"
    grep -qE "unknown (option|argument) $bad" <<<"$err" || fail "$name $bad says: $err"
  done
  # An option that takes a value, given last without it, is still unknown when it is unknown.
  err=$(QT_QPA_PLATFORM=offscreen "$build/$program" --bogus-with-value 2>&1 >/dev/null)
  grep -q "needs a value" <<<"$err" && fail "$name: an unknown option is said to need a value: $err"
  if [[ " ${described[*]} " == *" $program "* ]]; then
    for option in $(grep -oE -- '--[a-z][a-z-]*' <<<"$help" | sort -u); do
      grep -qE -- "^ +$option( [A-Z,.x]+)? +[A-Za-z(]" <<<"$help" || fail "$name --help does not say what $option does"
    done
  fi
done

agent="$build/platform/qt/orvani-agent"
check() {  # the agent refuses these arguments, saying WHAT
  local what=$1; shift
  err=$(QT_QPA_PLATFORM=offscreen "$agent" "$@" 2>&1 >/dev/null)
  status=$?
  [ "$status" -ne 0 ] || fail "orvani-agent $* exits 0"
  grep -qF -- "$what" <<<"$err" || fail "orvani-agent $*: '$err' does not say '$what'"
}
check "larger than can be drawn" --offscreen --device 99999x99999
check "larger than can be drawn" --offscreen --device 8193x100
check "--shots needs --script" --offscreen --shots /tmp/nowhere
check "--device wants" --device 0x100

echo "$((failures == 0 ? 1 : 0)) passed, $((failures == 0 ? 0 : 1)) failed"
[ "$failures" -eq 0 ]
