#!/usr/bin/env bash
# Loading benchmark: xml2quillet-cli check on a 10000-chapter book against
# xmllint --noout on the same file, in the same run, then check --all
# against check.  Prints medians, the ratios and peak memory.  Usage: bench/run.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
echo "load: $(uptime | sed 's/.*load average: //')"
RUNS=${1:-11}
BIN=${BIN:-build/bin}
OUT=bench/out
mkdir -p "$OUT"
[ -x "$BIN/xml2quillet-cli" ] || bash scripts/setup.sh
command -v xmllint >/dev/null || { echo "xmllint is missing (apt-get install libxml2-utils)"; exit 1; }

BOOK="$OUT/book10000.xml"
[ -f "$BOOK" ] || python3 bench/make_book.py "$BOOK" 10000
echo "book: $BOOK ($(stat -c %s "$BOOK") bytes)"

# Wall time of one run in milliseconds.
run_ms() {
  local t0 t1
  t0=$(date +%s%N)
  "$@" >/dev/null 2>&1 || true
  t1=$(date +%s%N)
  echo $(( (t1 - t0) / 1000000 ))
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# Medians of two commands run in turns, so that load from other processes
# falls on both alike.  Prints "medianA medianB".
paired_medians() {
  local sep a=() b=()
  for ((k = 1; k <= $#; k++)); do [ "${!k}" = "--" ] && sep=$k; done
  local left=("${@:1:sep-1}") right=("${@:sep+1}")
  for _ in $(seq "$RUNS"); do
    a+=("$(run_ms "${left[@]}")")
    b+=("$(run_ms "${right[@]}")")
  done
  echo "$(printf '%s\n' "${a[@]}" | median) $(printf '%s\n' "${b[@]}" | median)"
}

# Peak resident memory in MB of one run.
peak_mb() {
  /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1 | awk '{printf "%.1f", $1/1024}'
}

"$BIN/xml2quillet-cli" check "$BOOK" | head -3

read -r ours lint < <(paired_medians "$BIN/xml2quillet-cli" check "$BOOK" -- xmllint --noout "$BOOK")
echo "check:   median ${ours} ms, peak $(peak_mb "$BIN/xml2quillet-cli" check "$BOOK") MB"
echo "xmllint: median ${lint} ms, peak $(peak_mb xmllint --noout "$BOOK") MB"
awk -v a="$ours" -v b="$lint" 'BEGIN {printf "ratio check/xmllint: %.2f (goal <= 1.2)\n", a / (b > 0 ? b : 1)}'

# The whole-book check on top of loading: its problems, the story graph,
# the pictures' headers and the packaging run's own refusals.
read -r all plain < <(paired_medians "$BIN/xml2quillet-cli" check --all "$BOOK" -- "$BIN/xml2quillet-cli" check "$BOOK")
echo "check --all: median ${all} ms (check ${plain} ms in the same turns), $("$BIN/xml2quillet-cli" check --all "$BOOK" | grep -c '^\(Error\|Warning\): ') problems"
awk -v a="$all" -v b="$plain" 'BEGIN {printf "ratio check --all/check: %.2f (goal <= 1.3)\n", a / (b > 0 ? b : 1)}'

if [ -x "$BIN/bench_open_window" ]; then
  # The whole program (Qt start-up included) and the Open command alone, as
  # the program itself times it from the menu command to the painted list.
  read -r win ours < <(paired_medians env QT_QPA_PLATFORM=offscreen "$BIN/bench_open_window" "$BOOK" \
                         -- "$BIN/xml2quillet-cli" check "$BOOK")
  open_cmd=$(for _ in $(seq "$RUNS"); do
      QT_QPA_PLATFORM=offscreen "$BIN/bench_open_window" "$BOOK" 2>/dev/null | sed -n 's/^open in window: \([0-9]*\).*/\1/p'
    done | median)
  echo "window program: median ${win} ms (check ${ours} ms in the same turns)"
  echo "Open command in the window: median ${open_cmd} ms"
  awk -v a="$win" -v b="$ours" 'BEGIN {printf "ratio window program/check: %.2f\n", a / (b > 0 ? b : 1)}'
  awk -v a="$open_cmd" -v b="$ours" 'BEGIN {printf "ratio Open command/check: %.2f (goal <= 1.5)\n", a / (b > 0 ? b : 1)}'
fi
