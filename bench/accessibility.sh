#!/usr/bin/env bash
# Ace by DAISY over the EPUB of the 10,000-chapter book (bench/make_book.py),
# too slow for the tests: it opens every content document in the browser.
# Prints the time of the export, epubcheck's and Ace's, the EPUB's size and
# file count, and fails when Ace reports a violation.
# Usage: bench/accessibility.sh
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=${BIN:-build/bin}
WORK=$PWD/bench/out/accessibility
[ -x "$BIN/xml2quillet-cli" ] || bash scripts/setup.sh
rm -rf "$WORK"
mkdir -p "$WORK"
python3 bench/make_book.py "$WORK/book.xml" 10000

ms_since() { echo $(( ($(date +%s%N) - $1) / 1000000 )); }

t0=$(date +%s%N)
"$BIN/xml2quillet-cli" export "$WORK/book.xml" "$WORK/book.epub" >"$WORK/export.log"
export_ms=$(ms_since "$t0")
files=$(unzip -Z1 "$WORK/book.epub" | wc -l)
echo "epub: $(( $(stat -c %s "$WORK/book.epub") / 1024 )) KB, $files files, exported in $export_ms ms"

t0=$(date +%s%N)
java -jar /usr/share/java/epubcheck.jar "$WORK/book.epub" >"$WORK/epubcheck.log" 2>&1 ||
  { tail -5 "$WORK/epubcheck.log"; echo "FAIL: epubcheck"; exit 1; }
echo "epubcheck: $(ms_since "$t0") ms, $(grep '^Messages' "$WORK/epubcheck.log")"

t0=$(date +%s%N)
sh tests/publish/ace.sh "$BIN/xml2quillet-cli" "$WORK/ace" "$WORK/book.xml"
echo "ace (export included): $(ms_since "$t0") ms"
