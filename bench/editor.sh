#!/usr/bin/env bash
# Chapter editor benchmark: 200 keys typed into a 5,000-character chapter
# with its links lit and its spelling checked, offscreen.  Prints the
# median and the worst keystroke.  Usage: bench/editor.sh [BOOK]
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=${BIN:-build/bin}
[ -x "$BIN/bench_editor_keystroke" ] || bash scripts/setup.sh
QT_QPA_PLATFORM=offscreen "$BIN/bench_editor_keystroke" "$@" 2>/dev/null
echo "goal: keystroke median <= 16 ms"
