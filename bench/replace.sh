#!/usr/bin/env bash
# Replace benchmark: Replace all of a word that half the chapters of a
# 10,000-chapter book hold, and its undo (medians), against sed making the
# same substitution over the project file; then the same in the main window
# (Find listing the chapters, Replace all, Edit, Undo).  Usage: bench/replace.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=${BIN:-build/bin}
OUT=bench/out
mkdir -p "$OUT"
[ -x "$BIN/bench_replace" ] || bash scripts/setup.sh
RUNS=${1:-5}
BOOK="$OUT/book10000.xml"
[ -f "$BOOK" ] || python3 bench/make_book.py "$BOOK" 10000
# The generator's words are in nearly every chapter: every other chapter
# gets a word of its own at the start of its text.
WORD=фонарь
WITH=светильник
HALF="$OUT/replace10000.xml"
python3 - "$BOOK" "$HALF" "$WORD" <<'PY'
import re, sys
src, dst, word = sys.argv[1], sys.argv[2], sys.argv[3]
text = open(src, "rb").read().decode("cp1251")
count = 0
def mark(m):
    global count
    count += 1
    return m.group(0) + (word + " " if count % 2 == 0 else "")
text = re.sub(r"<chapter [^>]*>\n", mark, text)
open(dst, "wb").write(text.encode("cp1251"))
PY
RESULT=$("$BIN/bench_replace" "$HALF" "$WORD" "$WITH" "$RUNS")
echo "$RESULT"

# The yardstick: sed substituting the word throughout the same file (bytes
# only: no case folding, no links kept, no undo, no table).
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
PAT=$(printf '%s' "$WORD" | iconv -f UTF-8 -t CP1251)
REP=$(printf '%s' "$WITH" | iconv -f UTF-8 -t CP1251)
SED_TIMES=()
for _ in $(seq "$RUNS"); do
  START=$(date +%s%N)
  LC_ALL=C sed "s/$PAT/$REP/g" "$HALF" >/dev/null
  SED_TIMES+=($(( ($(date +%s%N) - START) / 1000 )))
done
SED_MS=$(printf '%s\n' "${SED_TIMES[@]}" | median | awk '{printf "%.1f", $1 / 1000}')
REPLACE_MS=$(echo "$RESULT" | sed -n 's/^replace all \([0-9.]*\) ms.*/\1/p')
UNDO_MS=$(echo "$RESULT" | sed -n 's/.*undo \([0-9.]*\) ms$/\1/p')
echo "sed over the book file: $SED_MS ms (median); replace all + undo in the tool / sed: $(awk -v a="$REPLACE_MS" -v u="$UNDO_MS" -v b="$SED_MS" 'BEGIN {printf "%.2f", (a + u) / b}')"
if [ -x "$BIN/bench_replace_window" ]; then
  QT_QPA_PLATFORM=offscreen "$BIN/bench_replace_window" "$HALF" "$WORD" "$WITH" "$RUNS" 2>/dev/null
fi
echo "goal: replace all with its undo step at most 1 s"
