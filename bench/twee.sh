#!/usr/bin/env bash
# Twee benchmark: export of the 10,000-chapter book and import of the Twee
# file it gives (10,000 passages, the whole-book check included), through
# xml2quillet-cli, each against xmllint --noout on the XML it reads or
# writes, run in turns in the same run.  Then the import of 1 MB passages
# written to make a scan go quadratic (openers that never close), one
# figure each.  Prints the medians and the ratios
# and checks the round trip's chapter count.
# Usage: bench/twee.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
echo "load: $(uptime | sed 's/.*load average: //')"
RUNS=${1:-11}
BIN=${BIN:-build/bin}
WORK=$PWD/bench/out/twee
[ -x "$BIN/xml2quillet-cli" ] || bash scripts/setup.sh
command -v xmllint >/dev/null || { echo "xmllint is missing (apt-get install libxml2-utils)"; exit 1; }
mkdir -p "$WORK"
python3 bench/make_book.py "$WORK/book.xml" 10000

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
seconds() { local s e; s=$(date +%s.%N); "$@" >/dev/null; e=$(date +%s.%N); echo "$e - $s" | bc; }

export_times=() import_times=() lint_book=() lint_back=()
for _ in $(seq "$RUNS"); do
  export_times+=("$(seconds "$BIN/xml2quillet-cli" export "$WORK/book.xml" "$WORK/book.twee")")
  lint_book+=("$(seconds xmllint --noout "$WORK/book.xml")")
  import_times+=("$(seconds "$BIN/xml2quillet-cli" import "$WORK/book.twee" "$WORK/back.xml")")
  lint_back+=("$(seconds xmllint --noout "$WORK/back.xml")")
done
passages=$(grep -c '^:: ' "$WORK/book.twee")
chapters=$("$BIN/xml2quillet-cli" import "$WORK/book.twee" "$WORK/back.xml" | tail -1)
ex=$(printf '%s\n' "${export_times[@]}" | median)
im=$(printf '%s\n' "${import_times[@]}" | median)
lb=$(printf '%s\n' "${lint_book[@]}" | median)
lk=$(printf '%s\n' "${lint_back[@]}" | median)
printf 'export of 10000 chapters: %.3f s (median of %d; at most 1 s)\n' "$ex" "$RUNS"
printf 'import of %d passages:   %.3f s (median of %d; at most 2 s)\n' "$((passages - 2))" "$im" "$RUNS"
printf 'xmllint --noout book.xml: %.3f s, back.xml: %.3f s\n' "$lb" "$lk"
awk -v a="$ex" -v b="$lb" 'BEGIN {printf "ratio export/xmllint of the book: %.2f\n", a / (b > 0 ? b : 1)}'
awk -v a="$im" -v b="$lk" 'BEGIN {printf "ratio import/xmllint of the result: %.2f\n", a / (b > 0 ? b : 1)}'
echo "$chapters"

# The same import against extwee (npm) reading the Twee file and writing it
# back, in turns; extwee is installed under bench/out once, when npm is there.
EXTWEE=$PWD/bench/out/extwee
if [ ! -d "$EXTWEE/node_modules/extwee" ] && command -v npm >/dev/null; then
  npm install --prefix "$EXTWEE" --no-audit --no-fund extwee@2.3.18 >/dev/null 2>&1 || true
fi
if [ -d "$EXTWEE/node_modules/extwee" ]; then
  cat >"$EXTWEE/roundtrip.mjs" <<'EOF'
import { readFileSync, writeFileSync } from 'node:fs';
import { parseTwee } from 'extwee';
writeFileSync(process.argv[3], parseTwee(readFileSync(process.argv[2], 'utf8')).toTwee());
EOF
  ours=() theirs=()
  for _ in $(seq "$RUNS"); do
    ours+=("$(seconds "$BIN/xml2quillet-cli" import "$WORK/book.twee" "$WORK/back.xml")")
    theirs+=("$(seconds node "$EXTWEE/roundtrip.mjs" "$WORK/book.twee" "$WORK/extwee.twee")")
  done
  im=$(printf '%s\n' "${ours[@]}" | median)
  ex=$(printf '%s\n' "${theirs[@]}" | median)
  printf 'import: %.3f s, extwee read and write: %.3f s (medians of %d in turns)\n' "$im" "$ex" "$RUNS"
  awk -v a="$im" -v b="$ex" 'BEGIN {printf "ratio import/extwee: %.2f (goal <= 0.08)\n", a / (b > 0 ? b : 1)}'
else
  echo "extwee is missing (npm install extwee): no import/extwee ratio"
fi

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
