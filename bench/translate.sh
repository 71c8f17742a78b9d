#!/usr/bin/env bash
# Translation benchmark on the 10,000-chapter book: the template
# (export FILE OUT.pot) and the translated book (translate FILE LANG.po
# OUT.xml, from a catalogue with every entry filled by gettext's msgen and
# msgfilter), each against msgfmt --check on the same catalogue, run in
# turns in the same run.  Prints the medians, the ratios and the entries.
# Usage: bench/translate.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
echo "load: $(uptime | sed 's/.*load average: //')"
RUNS=${1:-5}
BIN=${BIN:-build/bin}
WORK=$PWD/bench/out/translate
[ -x "$BIN/xml2quillet-cli" ] || bash scripts/setup.sh
command -v msgfmt >/dev/null || { echo "gettext is missing (apt-get install gettext)"; exit 1; }
mkdir -p "$WORK"
python3 bench/make_book.py "$WORK/book.xml" 10000
rm -f "$WORK/book-en.xml"

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
seconds() { local s e; s=$(date +%s.%N); "$@" >/dev/null 2>&1; e=$(date +%s.%N); echo "$e - $s" | bc; }

"$BIN/xml2quillet-cli" export "$WORK/book.xml" "$WORK/book.pot" >/dev/null
msginit --no-translator -l en_US -i "$WORK/book.pot" -o - 2>/dev/null | msgen - |
  msgfilter --keep-header -o "$WORK/en.po" sed -e 's/^/EN /'

pot=() po=() tr=() check_pot=() check_po=()
for _ in $(seq "$RUNS"); do
  pot+=("$(seconds "$BIN/xml2quillet-cli" export "$WORK/book.xml" "$WORK/book.pot")")
  check_pot+=("$(seconds msgfmt --check -o /dev/null "$WORK/book.pot")")
  rm -f "$WORK/book-en.xml"
  tr+=("$(seconds "$BIN/xml2quillet-cli" translate "$WORK/book.xml" "$WORK/en.po" "$WORK/book-en.xml")")
  po+=("$(seconds msgfmt --check -o /dev/null "$WORK/en.po")")
done
entries=$(grep -c '^msgctxt' "$WORK/book.pot")
pt=$(printf '%s\n' "${pot[@]}" | median)
tt=$(printf '%s\n' "${tr[@]}" | median)
cp=$(printf '%s\n' "${check_pot[@]}" | median)
co=$(printf '%s\n' "${po[@]}" | median)
printf 'template of 10000 chapters (%d entries): %.3f s (median of %d; at most 1 s)\n' "$entries" "$pt" "$RUNS"
printf 'translated book of 10000 chapters:        %.3f s (median of %d; at most 1 s)\n' "$tt" "$RUNS"
printf 'msgfmt --check book.pot: %.3f s, en.po: %.3f s\n' "$cp" "$co"
awk -v a="$pt" -v b="$cp" 'BEGIN {printf "ratio template/msgfmt --check of it: %.2f\n", a / (b > 0 ? b : 1)}'
awk -v a="$tt" -v b="$co" 'BEGIN {printf "ratio translate/msgfmt --check of the catalogue: %.2f\n", a / (b > 0 ? b : 1)}'
"$BIN/xml2quillet-cli" translate "$WORK/book.xml" "$WORK/en.po" "$WORK/book-en.2.xml" | tail -1
rm -f "$WORK/book-en.2.xml"
