#!/usr/bin/env bash
# Story map benchmark: the maps of a branching and of a chain-shaped
# 10,000-chapter book opened offscreen.  Prints the layout time, the time
# to the first painted map, the worst frame of a scripted pan and zoom, a
# selection change, the map's aspect (width:height, goal within 4:1), and
# a drag that links two chapters with the map laid out again.
# Usage: bench/story_map.sh
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=${BIN:-build/bin}
OUT=bench/out
mkdir -p "$OUT"
[ -x "$BIN/bench_story_map" ] || bash scripts/setup.sh
BOOK="$OUT/map10000.xml"
[ -f "$BOOK" ] || python3 bench/make_map_book.py "$BOOK" 10000
CHAIN="$OUT/chain10000.xml"
[ -f "$CHAIN" ] || python3 bench/make_book.py "$CHAIN" 10000
peak=$( { QT_QPA_PLATFORM=offscreen /usr/bin/time -f %M "$BIN/bench_story_map" "$BOOK" >/dev/null; } 2>&1 | tail -1)
echo "branching book:"
QT_QPA_PLATFORM=offscreen "$BIN/bench_story_map" "$BOOK" | tail -2
echo "chain-shaped book:"
QT_QPA_PLATFORM=offscreen "$BIN/bench_story_map" "$CHAIN" | tail -2
awk -v kb="$peak" 'BEGIN {printf "peak memory of the tool with the map open: %.1f MB (goal < 300 MB)\n", kb / 1024}'
echo "goals: layout <= 100 ms, open <= 1000 ms, frame <= 16 ms, select <= 16 ms, aspect within 4:1, link <= 50 ms"
