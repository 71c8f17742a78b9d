#!/usr/bin/env bash
# Printed-book benchmark: xml2quillet-cli export of the 10,000-chapter book
# to a PDF (loading the book, laying out and drawing every section, adding
# the links and the outline), against pdftotext reading the same PDF back,
# in turns in the same run.  Prints the medians, the PDF's pages and size,
# and the ratio.  Goal: at most 5000 ms.
# Usage: bench/print.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${1:-3}
BIN=${BIN:-build/bin}
WORK=$PWD/bench/out/print
[ -x "$BIN/xml2quillet-cli" ] || bash scripts/setup.sh
command -v pdftotext >/dev/null || { echo "pdftotext is missing (apt-get install poppler-utils)"; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing (apt-get install time)"; exit 1; }
rm -rf "$WORK"
mkdir -p "$WORK"
python3 bench/make_book.py "$WORK/book.xml" 10000

ms_since() { echo $(( ($(date +%s%N) - $1) / 1000000 )); }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# The first export writes the numbers file; the runs keep it, as an
# author's later exports do.
"$BIN/xml2quillet-cli" export "$WORK/book.xml" "$WORK/book.pdf" >/dev/null
ours=() tools=() cpu=()
for _ in $(seq "$RUNS"); do
  t0=$(date +%s%N)
  /usr/bin/time -f '%U %S' -o "$WORK/cpu" "$BIN/xml2quillet-cli" export "$WORK/book.xml" "$WORK/book.pdf" >/dev/null
  ours+=("$(ms_since "$t0")")
  cpu+=("$(awk '{printf "%d", ($1 + $2) * 1000}' "$WORK/cpu")")

  t0=$(date +%s%N)
  pdftotext "$WORK/book.pdf" "$WORK/book.txt"
  tools+=("$(ms_since "$t0")")
done
o=$(printf '%s\n' "${ours[@]}" | median)
t=$(printf '%s\n' "${tools[@]}" | median)
pages=$(pdfinfo "$WORK/book.pdf" | awk '/^Pages:/ {print $2}')
size=$(( $(stat -c %s "$WORK/book.pdf") / 1024 ))
echo "print $o ms, $pages pages, $size KB"
echo "(median of $RUNS exports of 10000 chapters to A5, the load included; at most 5000 ms)"
echo "processor time of the export: $(printf '%s\n' "${cpu[@]}" | median) ms (user and system, all threads; median)"
echo "pdftotext reading the same PDF: $t ms"
awk -v a="$o" -v b="$t" 'BEGIN {printf "ratio print/pdftotext: %.2f\n", a / (b > 0 ? b : 1)}'
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
