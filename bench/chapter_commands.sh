#!/usr/bin/env bash
# Chapter commands benchmark: rename and undo of a chapter 1,000 chapters
# lead to, and the Find field keystroke by keystroke, in the main window
# on a 10,000-chapter book, offscreen.  Usage: bench/chapter_commands.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=${BIN:-build/bin}
OUT=bench/out
mkdir -p "$OUT"
[ -x "$BIN/bench_chapter_commands" ] || bash scripts/setup.sh
BOOK="$OUT/book10000.xml"
[ -f "$BOOK" ] || python3 bench/make_book.py "$BOOK" 10000
RUNS=${1:-7}
RESULT=$(QT_QPA_PLATFORM=offscreen "$BIN/bench_chapter_commands" "$BOOK" "$RUNS" 2>/dev/null)
echo "$RESULT"

# The yardstick: sed rewriting one id throughout the same book file, the
# way an author renames a chapter by hand today (text only, no links
# checked, no undo).
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
SED_TIMES=()
for _ in $(seq "$RUNS"); do
  START=$(date +%s%N)
  LC_ALL=C sed 's/part0\\sec0/renamed/g' "$BOOK" >/dev/null
  SED_TIMES+=($(( ($(date +%s%N) - START) / 1000 )))
done
SED_MS=$(printf '%s\n' "${SED_TIMES[@]}" | median | awk '{printf "%.1f", $1 / 1000}')
RENAME_MS=$(echo "$RESULT" | sed -n 's/^rename \([0-9.]*\) ms.*/\1/p')
echo "sed over the book file: $SED_MS ms (median); rename in the tool / sed: $(awk -v a="$RENAME_MS" -v b="$SED_MS" 'BEGIN {printf "%.2f", a / b}')"
echo "goals: rename and undo well under 100 ms, find well under 50 ms per keystroke"
