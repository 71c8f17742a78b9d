#!/usr/bin/env bash
# Spelling benchmark: xml2quillet-cli check --all --spelling on the
# 10,000-chapter book (goal: at most 3 s), with check --all alone in the
# same turns for what spelling adds, and plain `hunspell -l` with the same
# two dictionaries over the book's text when the hunspell program is there.
# Prints medians, the words and the distinct words, and the ratio.
# Usage: bench/spelling.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${1:-5}
BIN=${BIN:-build/bin}
WORK=$PWD/bench/out/spelling
[ -x "$BIN/xml2quillet-cli" ] || bash scripts/setup.sh
mkdir -p "$WORK"
BOOK="$WORK/book.xml"
[ -f "$BOOK" ] || python3 bench/make_book.py "$BOOK" 10000

# Wall time of one run in milliseconds.
run_ms() {
  local t0 t1
  t0=$(date +%s%N)
  "$@" >/dev/null 2>&1 || true
  t1=$(date +%s%N)
  echo $(( (t1 - t0) / 1000000 ))
}
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# The chapters' text as UTF-8, for hunspell: what the book's chapters hold,
# without the XML around it.
python3 - "$BOOK" "$WORK/text.txt" <<'EOF'
import re, sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
with open(sys.argv[2], "w", encoding="utf-8") as out:
    for chapter in root.iter("chapter"):
        out.write(re.sub(r"\[\[[^\]\n]*\]\]", " ", chapter.text or "") + "\n")
EOF

HUNSPELL=$(command -v hunspell || true)
spell=() plain=() lists=()
for _ in $(seq "$RUNS"); do
  spell+=("$(run_ms "$BIN/xml2quillet-cli" check --all --spelling "$BOOK")")
  plain+=("$(run_ms "$BIN/xml2quillet-cli" check --all "$BOOK")")
  if [ -n "$HUNSPELL" ]; then lists+=("$(run_ms "$HUNSPELL" -d ru_RU,en_US -l "$WORK/text.txt")"); fi
done
ms=$(printf '%s\n' "${spell[@]}" | median)
all=$(printf '%s\n' "${plain[@]}" | median)
counts=$({ "$BIN/xml2quillet-cli" check --all --spelling --json "$BOOK" || true; } |
         sed -n 's/.*"spelling":{"words":\([0-9]*\),"distinct":\([0-9]*\)}.*/\1 \2/p')
read -r words distinct <<<"$counts"
unknown=$({ "$BIN/xml2quillet-cli" check --all --spelling "$BOOK" || true; } | grep -c ': Unknown word: ' || true)
echo "spelling ${ms} ms, ${words} words, ${distinct} distinct (median of ${RUNS}; at most 3000 ms)"
echo "check --all without spelling: ${all} ms in the same turns; ${unknown} unknown-word warnings"
if [ -n "$HUNSPELL" ]; then
  hs=$(printf '%s\n' "${lists[@]}" | median)
  echo "hunspell -l: ${hs} ms over the same text"
  awk -v a="$ms" -v b="$hs" 'BEGIN {printf "ratio spelling/hunspell -l: %.2f\n", a / (b > 0 ? b : 1)}'
else
  echo "hunspell -l: not measured (the hunspell program is not installed)"
fi
