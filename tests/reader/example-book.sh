#!/bin/sh
# End to end: xml2quillet-cli packs the example book over quillet.jar, then
# the headless phone reads the package through (readertest.ExampleBookWalk).
#
# Usage: example-book.sh CLI EXAMPLE_DIR WORK_DIR JAVA [JAVA_ARGS...]
set -eu
cli=$1
example=$2
work=$3
shift 3

if [ -z "$cli" ] || [ ! -x "$cli" ]; then
    echo "FAIL: no xml2quillet-cli at '$cli': it is built with the tests"
    exit 1
fi

rm -rf "$work"
mkdir -p "$work"
cp -R "$example/." "$work/"
cd "$work"
# The book's folders and music are relative: they are taken from here.
"$cli" pack book.xml
jar=$(find . -name '*.jar' | sort | head -n 1)
if [ -z "$jar" ]; then
    echo "FAIL: the packager made no .jar"
    echo "0 passed, 1 failed"
    exit 1
fi
"$@" readertest.ExampleBookWalk "$jar"
