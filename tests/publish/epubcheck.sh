#!/bin/sh
# The EPUB export against epubcheck: each book is exported by
# xml2quillet-cli and the EPUB must pass with no error and no fatal
# message (exit 0, no ERROR or FATAL line).  A book given as a .py script
# is first written by it (bench/make_book.py: 10,000 chapters).
#
# Usage: epubcheck.sh CLI WORK_DIR BOOK.xml|MAKE_BOOK.py...
set -eu
cli=$1
work=$2
shift 2
jar=${EPUBCHECK_JAR:-/usr/share/java/epubcheck.jar}

if [ -z "$cli" ] || [ ! -x "$cli" ]; then
    echo "FAIL: no xml2quillet-cli at '$cli': it is built with the tests"
    exit 1
fi
if [ ! -f "$jar" ] || ! command -v java >/dev/null; then
    echo "FAIL: no epubcheck at $jar or no java (scripts/setup.sh installs them)"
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
    java -jar "$jar" "$out" >"$work/check-$n.log" 2>&1 || status=$?
    if [ "$status" -ne 0 ] || grep -E '^(ERROR|FATAL)' "$work/check-$n.log" >/dev/null; then
        cat "$work/check-$n.log"
        echo "FAIL: epubcheck on the EPUB of $book (exit $status)"
        failed=$((failed + 1))
    else
        echo "ok: $book"
    fi
done
[ "$failed" -eq 0 ] || { echo "$failed of $n failed"; exit 1; }
echo "all $n passed epubcheck"
