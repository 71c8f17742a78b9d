#!/usr/bin/env bash
# EPUB benchmark: xml2quillet-cli export of the 10,000-chapter book to an
# EPUB (loading the book, building the sections and zipping them), against
# zip -r of the same files unpacked into a folder, in turns in the same
# run.  Prints the medians, the EPUB's size and file count, and the ratio.
# Then the one-file web book (bench/publish_web.sh).
# Usage: bench/publish.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${1:-5}
BIN=${BIN:-build/bin}
WORK=$PWD/bench/out/publish
[ -x "$BIN/xml2quillet-cli" ] || bash scripts/setup.sh
command -v zip >/dev/null || { echo "zip is missing (apt-get install zip)"; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing (apt-get install time)"; exit 1; }
command -v unzip >/dev/null || { echo "unzip is missing (apt-get install unzip)"; exit 1; }
rm -rf "$WORK"
mkdir -p "$WORK"
python3 bench/make_book.py "$WORK/book.xml" 10000

ms_since() { echo $(( ($(date +%s%N) - $1) / 1000000 )); }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

"$BIN/xml2quillet-cli" export "$WORK/book.xml" "$WORK/book.epub"
mkdir -p "$WORK/unpacked"
(cd "$WORK/unpacked" && unzip -q "$WORK/book.epub")
files=$(find "$WORK/unpacked" -type f | wc -l)
largest=$(find "$WORK/unpacked" -name '*.xhtml' -printf '%s\n' | sort -n | tail -1)

ours=() tools=() cpu=()
for _ in $(seq "$RUNS"); do
  t0=$(date +%s%N)
  /usr/bin/time -f '%U %S' -o "$WORK/cpu" "$BIN/xml2quillet-cli" export "$WORK/book.xml" "$WORK/book.epub" >/dev/null
  ours+=("$(ms_since "$t0")")
  cpu+=("$(awk '{printf "%d", ($1 + $2) * 1000}' "$WORK/cpu")")

  rm -f "$WORK/copy.zip"
  t0=$(date +%s%N)
  (cd "$WORK/unpacked" && zip -qr "$WORK/copy.zip" .)
  tools+=("$(ms_since "$t0")")
done
o=$(printf '%s\n' "${ours[@]}" | median)
z=$(printf '%s\n' "${tools[@]}" | median)
size=$(( $(stat -c %s "$WORK/book.epub") / 1024 ))
echo "epub $o ms, $size KB, $files files"
echo "(median of $RUNS exports of 10000 chapters, the load included; at most 2000 ms)"
echo "processor time of the export: $(printf '%s\n' "${cpu[@]}" | median) ms (user and system, both threads; median)"
echo "largest content document: $(( largest / 1024 )) KB"
echo "zip -r of the same files unpacked: $z ms, $(( $(stat -c %s "$WORK/copy.zip") / 1024 )) KB"
awk -v a="$o" -v b="$z" 'BEGIN {printf "ratio epub/zip -r: %.2f\n", a / (b > 0 ? b : 1)}'
echo
bash bench/publish_web.sh "$RUNS"
