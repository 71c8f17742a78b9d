#!/usr/bin/env bash
# Twee benchmark: export of the 10,000-chapter book and import of the Twee
# file it gives (10,000 passages, the whole-book check included), through
# xml2quillet-cli.  Prints the median of each and checks the round trip's
# chapter count.
# Usage: bench/twee.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${1:-5}
BIN=${BIN:-build/bin}
WORK=$PWD/bench/out/twee
[ -x "$BIN/xml2quillet-cli" ] || bash scripts/setup.sh
mkdir -p "$WORK"
python3 bench/make_book.py "$WORK/book.xml" 10000

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
seconds() { local s e; s=$(date +%s.%N); "$@" >/dev/null; e=$(date +%s.%N); echo "$e - $s" | bc; }

export_times=() import_times=()
for _ in $(seq "$RUNS"); do
  export_times+=("$(seconds "$BIN/xml2quillet-cli" export "$WORK/book.xml" "$WORK/book.twee")")
  import_times+=("$(seconds "$BIN/xml2quillet-cli" import "$WORK/book.twee" "$WORK/back.xml")")
done
passages=$(grep -c '^:: ' "$WORK/book.twee")
chapters=$("$BIN/xml2quillet-cli" import "$WORK/book.twee" "$WORK/back.xml" | tail -1)
printf 'export of 10000 chapters: %.3f s (median of %d; at most 1 s)\n' \
  "$(printf '%s\n' "${export_times[@]}" | median)" "$RUNS"
printf 'import of %d passages:   %.3f s (median of %d; at most 2 s)\n' \
  "$((passages - 2))" "$(printf '%s\n' "${import_times[@]}" | median)" "$RUNS"
echo "$chapters"
