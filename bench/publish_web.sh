#!/usr/bin/env bash
# Web book benchmark: xml2quillet-cli export of the 10,000-chapter book to
# one HTML file (median of RUNS), against gzip of that same HTML and cp of
# it, in turns in the same run; then the time from navigation until the
# page shows its first chapter in headless Chromium, as the page itself
# records it (performance.now() at the first screen, read back from the
# DOM; median of 3), beside the whole browser run for it.
# Usage: bench/publish_web.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${1:-5}
BIN=${BIN:-build/bin}
WORK=$PWD/bench/out/publish_web
[ -x "$BIN/xml2quillet-cli" ] || bash scripts/setup.sh
CHROMIUM=$(command -v chromium || command -v chromium-browser || true)
mkdir -p "$WORK"
python3 bench/make_book.py "$WORK/book.xml" 10000

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
ms() { local s e; s=$(date +%s%N); "$@" >/dev/null; e=$(date +%s%N); echo $(((e - s) / 1000000)); }

ours=() gzips=() cps=()
for _ in $(seq "$RUNS"); do
  ours+=("$(ms "$BIN/xml2quillet-cli" export "$WORK/book.xml" "$WORK/book.html")")
  gzips+=("$(ms sh -c "gzip -c '$WORK/book.html' >'$WORK/book.html.gz'")")
  cps+=("$(ms cp "$WORK/book.html" "$WORK/copy.html")")
done
html=$(printf '%s\n' "${ours[@]}" | median)
gz=$(printf '%s\n' "${gzips[@]}" | median)
cp_ms=$(printf '%s\n' "${cps[@]}" | median)
kb=$(( $(stat -c %s "$WORK/book.html") / 1024 ))

first="n/a" run="n/a"
if [ -n "$CHROMIUM" ]; then
  firsts=() runs=()
  for _ in 1 2 3; do
    profile=$(mktemp -d)
    s=$(date +%s%N)
    dom=$("$CHROMIUM" --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
          --disable-background-networking --disable-component-update --disable-sync \
          --user-data-dir="$profile" --dump-dom "file://$WORK/book.html" 2>/dev/null)
    e=$(date +%s%N)
    rm -rf "$profile"
    runs+=("$(((e - s) / 1000000))")
    grep -q 'data-chapter="part0/sec0/глава0"' <<<"$dom" ||
      { echo "the page did not show the first chapter"; exit 1; }
    firsts+=("$(sed -n 's/.*data-first-screen-ms="\([0-9.]*\)".*/\1/p' <<<"$dom")")
  done
  first=$(printf '%s\n' "${firsts[@]}" | median)
  run=$(printf '%s\n' "${runs[@]}" | median)
fi

echo "html $html ms, $kb KB, first screen $first ms"
echo "  export of 10000 chapters: median of $RUNS (at most 1000 ms)"
echo "  first screen: navigation to the first chapter drawn, median of 3 (at most 1000 ms);"
echo "  the whole headless browser run (start, load, DOM dump, exit): $run ms"
echo "gzip -c of the same HTML: $gz ms, cp of it: $cp_ms ms"
awk -v a="$html" -v g="$gz" -v c="$cp_ms" 'BEGIN {
  printf "ratio export/gzip: %.2f, export/cp: %.1f\n", a / (g > 0 ? g : 1), a / (c > 0 ? c : 1) }'
