# Sourced by the packaging benchmarks, with BIN and WORK set and the
# programs to copy as arguments: puts them in $WORK/tool beside the
# reader's quillet.jar when it was built, else beside a small stand-in (the
# tools look for the template beside themselves), and makes the
# 10000-chapter book with 2000 pictures in $WORK/story once.
mkdir -p "$WORK/tool"
for program in "$@"; do cp "$BIN/$program" "$WORK/tool/"; done
if [ -f "$BIN/quillet.jar" ]; then
  cp "$BIN/quillet.jar" "$WORK/tool/"
else
  stage=$(mktemp -d)
  mkdir -p "$stage/META-INF"
  printf 'Manifest-Version: 1.0\r\n' >"$stage/META-INF/MANIFEST.MF"
  head -c 20000 /dev/urandom >"$stage/reader.class"
  rm -f "$WORK/tool/quillet.jar"
  (cd "$stage" && zip -q -X "$WORK/tool/quillet.jar" META-INF/MANIFEST.MF reader.class)
  rm -rf "$stage"
fi

# The package folder belongs to the book: out/ beside it.  A book made
# before with its package elsewhere is made again.
BOOK=$WORK/story/book.xml
grep -qs 'dir="out"' "$BOOK" || python3 bench/make_pack_book.py "$WORK/story" out 10000 2000
PACKAGE=$WORK/story/out/PackBook
