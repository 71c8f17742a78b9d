#!/usr/bin/env bash
# Convert in the main window against xml2quillet-cli pack, on the packaging
# benchmark's 10000-chapter book with 2000 pictures, in turns in the same
# run.  The window's figure is the convert button alone, from the click to
# the painted window (the book is loaded first, offscreen; the question
# about the book's warnings is answered Yes); the command line's is the
# whole pack command, loading included.  Both start from an empty package
# folder.  The last line is `window convert <ms> ms, cli pack <ms> ms,
# ratio <r>`.  Usage: bench/window_convert.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${1:-7}
BIN=${BIN:-build/bin}
WORK=$PWD/bench/out/window_convert
[ -x "$BIN/bench_window_convert" ] && [ -x "$BIN/xml2quillet-cli" ] || bash scripts/setup.sh
command -v zip >/dev/null || { echo "zip is missing (apt-get install zip)"; exit 1; }

# The tools, the template and the book.
source bench/pack_setup.sh xml2quillet-cli bench_window_convert
export QT_QPA_PLATFORM=offscreen

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
fresh() { rm -rf "$PACKAGE"; sync; }
window_ms() {
  "$WORK/tool/bench_window_convert" "$BOOK" 2>/dev/null |
    sed -n 's/^convert in window: \([0-9]*\).*/\1/p'
}
cli_ms() {
  local t0
  t0=$(date +%s%N)
  "$WORK/tool/xml2quillet-cli" pack "$BOOK" >/dev/null
  echo $(( ($(date +%s%N) - t0) / 1000000 ))
}

"$WORK/tool/bench_window_convert" "$BOOK" 2>/dev/null
window=() cli=()
for _ in $(seq "$RUNS"); do
  fresh
  window+=("$(window_ms)")
  fresh
  cli+=("$(cli_ms)")
done
echo "window convert runs: ${window[*]} ms"
echo "cli pack runs:       ${cli[*]} ms"
w=$(printf '%s\n' "${window[@]}" | median)
c=$(printf '%s\n' "${cli[@]}" | median)
awk -v w="$w" -v c="$c" 'BEGIN {printf "window convert %d ms, cli pack %d ms, ratio %.2f\n", w, c, w / (c > 0 ? c : 1)}'
