#!/usr/bin/env bash
# Packaging benchmark: xml2quillet-cli pack on a 10000-chapter book with
# 2000 pictures, against what the same work costs with standard tools
# (cp -r of the picture folder, then zip -r of the finished package
# folder), in the same run.  Prints medians, the ratio and peak memory.
# Usage: bench/pack.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
echo "load: $(uptime | sed 's/.*load average: //')"
RUNS=${1:-11}
BIN=${BIN:-build/bin}
WORK=$PWD/bench/out/pack
[ -x "$BIN/xml2quillet-cli" ] || bash scripts/setup.sh
command -v zip >/dev/null || { echo "zip is missing (apt-get install zip)"; exit 1; }

# The tools, the template and the book.
source bench/pack_setup.sh xml2quillet-cli
TOOL=("$WORK/tool/xml2quillet-cli" pack "$BOOK")

ms_since() { echo $(( ($(date +%s%N) - $1) / 1000000 )); }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

"${TOOL[@]}" | tail -2
echo "package: $(find "$PACKAGE" -type f | wc -l) files, $(stat -c %s "$PACKAGE/PackBook.jar") bytes of .jar"

# In turns, so that load from other processes falls on both alike.  Both
# start from empty targets, removed (and the removal flushed) outside the
# timing; zip leaves out the .jar and .jad our run made, so both handle
# the same files.
fresh() { rm -rf "$@"; sync; }
ours=() tools=() again=()
for _ in $(seq "$RUNS"); do
  fresh "$PACKAGE"
  t0=$(date +%s%N)
  "${TOOL[@]}" >/dev/null
  ours+=("$(ms_since "$t0")")

  fresh "$WORK/copy" "$WORK/copy.zip"
  t0=$(date +%s%N)
  cp -r "$WORK/story/pics" "$WORK/copy"
  (cd "$PACKAGE" && zip -qr "$WORK/copy.zip" . -x '*.jar' -x '*.jad')
  tools+=("$(ms_since "$t0")")

  # A repeated run over the finished package, as an author converts again.
  sync
  t0=$(date +%s%N)
  "${TOOL[@]}" >/dev/null
  again+=("$(ms_since "$t0")")
done
a=$(printf '%s\n' "${ours[@]}" | median)
b=$(printf '%s\n' "${tools[@]}" | median)
c=$(printf '%s\n' "${again[@]}" | median)
peak=$( { /usr/bin/time -v "${TOOL[@]}" >/dev/null; } 2>&1 | awk -F': ' '/Maximum resident/ {printf "%.1f", $2/1024}')

echo "pack:           median ${a} ms, peak ${peak} MB (goal < 150 MB)"
echo "cp -r + zip -r: median ${b} ms"
echo "pack again:     median ${c} ms (over its own finished package)"
awk -v a="$a" -v b="$b" 'BEGIN {printf "ratio pack/(cp+zip): %.2f (goal <= 0.8)\n", a / (b > 0 ? b : 1)}'
