#!/usr/bin/env bash
# Chapter commands benchmark: rename and undo of a chapter 1,000 chapters
# lead to, and the Find field keystroke by keystroke, in the main window
# on a 10,000-chapter book, offscreen.  Usage: bench/chapter_commands.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=${BIN:-build/bin}
OUT=bench/out
mkdir -p "$OUT"
[ -x "$BIN/bench_chapter_commands" ] || bash scripts/setup.sh
BOOK="$OUT/book10000.xml"
[ -f "$BOOK" ] || python3 bench/make_book.py "$BOOK" 10000
QT_QPA_PLATFORM=offscreen "$BIN/bench_chapter_commands" "$BOOK" "${1:-7}"
echo "goals: rename and undo well under 100 ms, find well under 50 ms per keystroke"
