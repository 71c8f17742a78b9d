#!/usr/bin/env bash
# Twee benchmark: export of the 10,000-chapter book and import of the Twee
# file it gives (10,000 passages, the whole-book check included), through
# xml2quillet-cli, the import against xmllint reading the book it wrote.
# Then the import of 1 MB passages written to make a scan go quadratic
# (openers that never close), one figure each.  Prints the median of each
# and checks the round trip's chapter count.
# Usage: bench/twee.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${1:-5}
BIN=${BIN:-build/bin}
WORK=$PWD/bench/out/twee
[ -x "$BIN/xml2quillet-cli" ] || bash scripts/setup.sh
command -v xmllint >/dev/null || { echo "xmllint is missing (apt-get install libxml2-utils)"; exit 1; }
mkdir -p "$WORK"
python3 bench/make_book.py "$WORK/book.xml" 10000

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
seconds() { local s e; s=$(date +%s.%N); "$@" >/dev/null; e=$(date +%s.%N); echo "$e - $s" | bc; }

export_times=() import_times=() lint_times=()
for _ in $(seq "$RUNS"); do
  export_times+=("$(seconds "$BIN/xml2quillet-cli" export "$WORK/book.xml" "$WORK/book.twee")")
  import_times+=("$(seconds "$BIN/xml2quillet-cli" import "$WORK/book.twee" "$WORK/back.xml")")
  lint_times+=("$(seconds xmllint --noout "$WORK/back.xml")")
done
passages=$(grep -c '^:: ' "$WORK/book.twee")
chapters=$("$BIN/xml2quillet-cli" import "$WORK/book.twee" "$WORK/back.xml" | tail -1)
printf 'export of 10000 chapters: %.3f s (median of %d; at most 1 s)\n' \
  "$(printf '%s\n' "${export_times[@]}" | median)" "$RUNS"
printf 'import of %d passages:   %.3f s (median of %d; at most 2 s)\n' \
  "$((passages - 2))" "$(printf '%s\n' "${import_times[@]}" | median)" "$RUNS"
echo "$chapters"
import=$(printf '%s\n' "${import_times[@]}" | median)
lint=$(printf '%s\n' "${lint_times[@]}" | median)
awk -v a="$import" -v b="$lint" 'BEGIN {printf "ratio import/xmllint of the book written: %.2f\n", a / (b > 0 ? b : 0.001)}'

# One passage of 1 MB each: unclosed openers of every format, which a scan
# that looks for each opener's closer from scratch reads again and again.
python3 - "$WORK" <<'EOF'
import sys
work, mb = sys.argv[1], 1 << 20
cases = {
    "harlowe-macros": "(a:" * (mb // 3),
    "link-then-newlines": "[[" + "\n" * 800000,
    "sugarcube-openers": "<<" * (mb // 2),
    "brackets": "[" * mb,
    "hooks": "(if: $x)[" * (mb // 9),
    "macro-strings": "(a:\"" * (mb // 4),
    "snowman-openers": "<%" * (mb // 2),
    "braces": "{" * mb,
    "tags": "<b " * (mb // 3),
    "sugarcube-ifs": "<<if $x>>" * (mb // 9),
    "macro-link-args": "<<set " + "[[ " * (mb // 3) + ">>",
    "insert-commas": "{a" + ",a" * (mb // 2) + "}",
}
for name, text in cases.items():
    with open(f"{work}/adv-{name}.twee", "w") as f:
        f.write(":: StoryTitle\nAdversarial\n\n:: Start\n" + text + "\n")
EOF
for name in harlowe-macros link-then-newlines sugarcube-openers brackets hooks macro-strings \
            snowman-openers braces tags sugarcube-ifs macro-link-args insert-commas; do
  times=()
  for _ in $(seq "$RUNS"); do
    times+=("$(seconds "$BIN/xml2quillet-cli" import "$WORK/adv-$name.twee" "$WORK/adv.xml")")
  done
  printf 'import of 1 MB of %-19s %.3f s (median of %d; at most 1 s)\n' \
    "$name:" "$(printf '%s\n' "${times[@]}" | median)" "$RUNS"
done
