#!/usr/bin/env bash
# Story map benchmark: the map of a branching 10,000-chapter book opened
# offscreen.  Prints the layout time, the time to the first painted map,
# the worst frame of a scripted pan and zoom, a selection change, and a
# drag that links two chapters with the map laid out again.
# Usage: bench/story_map.sh
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=${BIN:-build/bin}
OUT=bench/out
mkdir -p "$OUT"
[ -x "$BIN/bench_story_map" ] || bash scripts/setup.sh
BOOK="$OUT/map10000.xml"
[ -f "$BOOK" ] || python3 bench/make_map_book.py "$BOOK" 10000
peak=$( { QT_QPA_PLATFORM=offscreen /usr/bin/time -f %M "$BIN/bench_story_map" "$BOOK" >/dev/null; } 2>&1 | tail -1)
QT_QPA_PLATFORM=offscreen "$BIN/bench_story_map" "$BOOK" | tail -2
awk -v kb="$peak" 'BEGIN {printf "peak memory of the tool with the map open: %.1f MB (goal < 300 MB)\n", kb / 1024}'
echo "goals: layout <= 100 ms, open <= 1000 ms, frame <= 16 ms, select <= 16 ms, link <= 50 ms"
