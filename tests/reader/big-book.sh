#!/bin/sh
# The reader on a phone-sized heap: bench/make_book.py writes a book of
# 10,000 chapters, xml2quillet-cli packs it over quillet.jar, and the
# headless phone reads its first chapters (readertest.BigBookWalk) in a JVM
# whose heap is capped by the JAVA_ARGS given (-Xmx2m).
# Exits 77, "skipped", only where there is no python3 to write the book.
#
# Usage: big-book.sh CLI MAKE_BOOK_PY TEMPLATE_JAR WORK_DIR JAVA [JAVA_ARGS...]
set -eu
cli=$1
make_book=$2
template=$3
work=$4
shift 4

if [ -z "$cli" ] || [ ! -x "$cli" ]; then
    echo "FAIL: no xml2quillet-cli at '$cli': it is built with the tests"
    exit 1
fi
if ! command -v python3 >/dev/null; then
    echo "SKIP: no python3 on this machine to write the big book (scripts/setup.sh installs it)"
    exit 77
fi

rm -rf "$work"
mkdir -p "$work"
cd "$work"
python3 "$make_book" bench.xml 10000
# The book names pictures and music it does not ship: the packager lists
# them as left out, which is no failure here.
"$cli" pack bench.xml >pack.log 2>&1 || { cat pack.log; exit 1; }
# The package folder: the files the .jar holds, book.txt among them.
index=$(find out -name book.txt | sort | head -n 1)
if [ -z "$index" ]; then
    cat pack.log
    echo "FAIL: the packager made no package folder"
    echo "0 passed, 1 failed"
    exit 1
fi
# A failure never reads as the skip above.
"$@" readertest.BigBookWalk "$(dirname "$index")" "$template" || exit 1
