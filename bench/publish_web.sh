#!/usr/bin/env bash
# Web book benchmark: xml2quillet-cli export of the 10,000-chapter book to
# one HTML file (median of RUNS), against gzip of that same HTML and cp of
# it, in turns in the same run; then the time from navigation until the
# page shows its first chapter in headless Chromium, as the page itself
# records it (performance.now() at the first screen, read back from the
# DOM; median of 3), beside the whole browser run for it.  Then the export
# of a book of the same size with 2000 pictures.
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
# Processor time (user and system) of a command, in ms: on a machine that
# other work shares it says more than the time on the clock.
cpu_ms() {
  local t
  t=$( { TIMEFORMAT='%U %S'; time "$@" >/dev/null 2>&1; } 2>&1 )
  awk '{printf "%d\n", ($1 + $2) * 1000}' <<<"$t"
}

ours=() gzips=() cps=() our_cpu=() gzip_cpu=()
for _ in $(seq "$RUNS"); do
  ours+=("$(ms "$BIN/xml2quillet-cli" export "$WORK/book.xml" "$WORK/book.html")")
  gzips+=("$(ms sh -c "gzip -c '$WORK/book.html' >'$WORK/book.html.gz'")")
  cps+=("$(ms cp "$WORK/book.html" "$WORK/copy.html")")
  our_cpu+=("$(cpu_ms "$BIN/xml2quillet-cli" export "$WORK/book.xml" "$WORK/book.html")")
  gzip_cpu+=("$(cpu_ms sh -c "gzip -c '$WORK/book.html' >'$WORK/book.html.gz'")")
done
html=$(printf '%s\n' "${ours[@]}" | median)
gz=$(printf '%s\n' "${gzips[@]}" | median)
html_cpu=$(printf '%s\n' "${our_cpu[@]}" | median)
gz_cpu=$(printf '%s\n' "${gzip_cpu[@]}" | median)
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

# The same with pictures: 2000 of about 5 KB each, embedded as data: URIs.
[ -f "$WORK/pictured/book.xml" ] || python3 bench/make_pack_book.py "$WORK/pictured" out 10000 2000
pictured=()
for _ in $(seq "$RUNS"); do
  pictured+=("$(ms "$BIN/xml2quillet-cli" export "$WORK/pictured/book.xml" "$WORK/pictured.html")")
done
pic_ms=$(printf '%s\n' "${pictured[@]}" | median)
pic_kb=$(( $(stat -c %s "$WORK/pictured.html") / 1024 ))

echo "html $html ms, $kb KB, first screen $first ms"
echo "  export of 10000 chapters: median of $RUNS (at most 1000 ms)"
echo "  first screen: navigation to the first chapter drawn, median of 3 (at most 1000 ms);"
echo "  the whole headless browser run (start, load, DOM dump, exit): $run ms"
echo "with 2000 pictures (about 5 KB each): html $pic_ms ms, $pic_kb KB (median of $RUNS)"
echo "gzip -c of the same HTML: $gz ms, cp of it: $cp_ms ms"
echo "processor time: export $html_cpu ms, gzip -c $gz_cpu ms"
awk -v a="$html" -v g="$gz" -v c="$cp_ms" -v ac="$html_cpu" -v gc="$gz_cpu" 'BEGIN {
  printf "ratio export/gzip: %.2f (processor time %.2f), export/cp: %.1f\n",
         a / (g > 0 ? g : 1), ac / (gc > 0 ? gc : 1), a / (c > 0 ? c : 1) }'
