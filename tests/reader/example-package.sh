#!/bin/sh
# A book that names neither a title nor a language packs as it always did:
# the package folder's files of examples/book (all but the archive and its
# descriptor, which carry the reader's own build) and the names in the
# archive besides the reader's classes match the listing kept beside.
#
# Usage: example-package.sh CLI EXAMPLE_DIR WORK_DIR EXPECTED_LISTING
set -eu
cli=$1
example=$2
work=$3
expected=$4

rm -rf "$work"
mkdir -p "$work"
cp -R "$example/." "$work/"
cd "$work"
"$cli" pack book.xml >/dev/null
cd out/DemoBook
{
    find . -type f ! -name '*.jar' ! -name '*.jad' | LC_ALL=C sort | while IFS= read -r f; do
        sha256sum "$f"
    done
    unzip -Z1 DemoBook.jar | grep -v '^hello/' | LC_ALL=C sort | sed 's/^/entry /'
} >"$work/listing.txt"
if diff -u "$expected" "$work/listing.txt"; then
    echo "1 passed, 0 failed"
else
    echo "FAIL: the example book's package changed"
    exit 1
fi
