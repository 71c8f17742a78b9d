#!/bin/sh
# The EPUB export against the DAISY accessibility checker (Ace, installed
# by scripts/setup.sh into tests/publish/ace with npm, run in the system's
# chromium): each book is exported by xml2quillet-cli and Ace must report
# no violation.  A book given as a .py script is first written by it
# (bench/make_book.py: 10,000 chapters).
#
# Usage: ace.sh CLI WORK_DIR BOOK.xml|MAKE_BOOK.py...
set -eu
cli=$1
work=$2
shift 2
ace=$(cd "$(dirname "$0")" && pwd)/ace/node_modules/.bin/ace-puppeteer
chromium=$(command -v chromium || command -v chromium-browser || true)

if [ ! -x "$ace" ] || [ -z "$chromium" ]; then
    echo "FAIL: no Ace at $ace or no chromium (scripts/setup.sh installs them)"
    exit 1
fi

rm -rf "$work"
mkdir -p "$work"
failed=0
n=0
for book in "$@"; do
    n=$((n + 1))
    case "$book" in
        *.py)
            python3 "$book" "$work/generated-$n.xml" 10000
            book="$work/generated-$n.xml"
            ;;
    esac
    out="$work/book-$n.epub"
    if ! "$cli" export "$book" "$out" >"$work/export-$n.log" 2>&1; then
        cat "$work/export-$n.log"
        echo "FAIL: $book was not exported"
        failed=$((failed + 1))
        continue
    fi
    status=0
    PUPPETEER_EXECUTABLE_PATH=$chromium "$ace" -f -s -o "$work/report-$n" "$out" \
        >"$work/ace-$n.log" 2>&1 || status=$?
    # Every assertion that did not pass: its document, rule and impact.
    if [ "$status" -ne 0 ] || ! python3 - "$work/report-$n/report.json" <<'PY'
import json, sys
report = json.load(open(sys.argv[1]))
failures = [
    (subject["earl:testSubject"]["url"], check["earl:test"]["dct:title"],
     check["earl:test"]["earl:impact"], check["earl:result"].get("dct:description", ""))
    for subject in report["assertions"] for check in subject.get("assertions", [])
    if check["earl:result"]["earl:outcome"] != "pass"]
for failure in failures:
    print("  %s: %s (%s) %s" % failure)
sys.exit(1 if failures or report["earl:result"]["earl:outcome"] != "pass" else 0)
PY
    then
        tail -5 "$work/ace-$n.log"
        echo "FAIL: Ace on the EPUB of $book (exit $status; report in $work/report-$n)"
        failed=$((failed + 1))
    else
        echo "ok: $book"
    fi
done
[ "$failed" -eq 0 ] || { echo "$failed of $n failed"; exit 1; }
echo "Ace found no violation in all $n"
