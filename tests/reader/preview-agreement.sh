#!/bin/sh
# The phone preview shows what the reader shows: xml2quillet-cli packs the
# book over quillet.jar, preview_dump prints the preview's screens of every
# chapter and where each command leads, readertest.ScreenDump prints the
# same from the real reader on the headless phone, and the two must match.
# Books without pictures of their own borrow the example book's.
#
# Usage: preview-agreement.sh CLI PREVIEW_DUMP BOOK_DIR PICTURES WORK_DIR JAVA [JAVA_ARGS...]
set -eu
cli=$1
dump=$2
book=$3
pictures=$4
work=$5
shift 5

if [ -z "$cli" ] || [ ! -x "$cli" ]; then
    echo "FAIL: no xml2quillet-cli at '$cli': it is built with the tests"
    exit 1
fi

rm -rf "$work"
mkdir -p "$work"
cp -R "$book/." "$work/"
[ -d "$work/pics" ] || cp -R "$pictures" "$work/pics"
cd "$work"
"$cli" pack book.xml >pack.log 2>&1 || { cat pack.log; exit 1; }
jar=$(find out -name '*.jar' | sort | head -n 1)
if [ -z "$jar" ]; then
    cat pack.log
    echo "FAIL: the packager made no .jar"
    exit 1
fi
"$dump" book.xml >preview.txt
"$@" readertest.ScreenDump "$jar" front >reader.txt
if ! diff -u reader.txt preview.txt; then
    echo "FAIL: the preview and the reader disagree (- reader, + preview)"
    exit 1
fi
echo "the preview agrees with the reader on $(grep -c '^chapter ' reader.txt) chapters"
