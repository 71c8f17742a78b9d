#!/usr/bin/env bash
# Playtest benchmark: 100,000 random runs of the branching 10,000-chapter
# book and the count of its ways through, each the median of five, timed
# in the core alone (bench_playtest), then the command line's whole run.
# Prints, last, "playtest <ms> ms for <n> runs, ways <ms> ms".
# Usage: bench/playtest.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=${BIN:-build/bin}
OUT=bench/out
RUNS=${1:-100000}
mkdir -p "$OUT"
[ -x "$BIN/bench_playtest" ] || bash scripts/setup.sh
BOOK="$OUT/map10000.xml"
[ -f "$BOOK" ] || python3 bench/make_map_book.py "$BOOK" 10000
start=$(date +%s%N)
"$BIN/xml2quillet-cli" playtest --runs "$RUNS" "$BOOK" >/dev/null
end=$(date +%s%N)
echo "command line, load and all: $(( (end - start) / 1000000 )) ms for $RUNS runs"
echo "goals: 100,000 runs <= 1000 ms, ways <= 1000 ms"
"$BIN/bench_playtest" "$BOOK" "$RUNS"
